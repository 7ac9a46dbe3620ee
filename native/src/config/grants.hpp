#pragma once

#include <span>
#include <string_view>

namespace torvane {

// One service's commands as the capability "default" lists them.
struct service_commands {
  std::string_view service;
  std::span<const std::string_view> commands;
};

// Commands that every window of the capability may call.
std::span<const service_commands> granted_commands();

// Commands that exist but that no window is granted; listed so their refusal is deliberate.
std::span<const service_commands> refused_commands();

bool is_granted(std::string_view service, std::string_view command);

} // namespace torvane
