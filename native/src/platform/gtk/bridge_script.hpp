#pragma once

#include <string>
#include <string_view>

namespace torvane::gtk {

// The page side of the bridge, injected before any page script: window.__TORVANE__.
std::string bridge_script(std::string_view label);

// The script that delivers one channel message to the page.
std::string deliver_script(std::uint64_t channel, std::uint64_t index, std::string_view json);

} // namespace torvane::gtk
