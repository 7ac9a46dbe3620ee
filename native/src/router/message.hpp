#pragma once

#include "config/app_config.hpp"
#include "core/result.hpp"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace torvane {

// One call from a page: a service command, or (service null) one of the program's own commands.
struct call_message {
  std::optional<std::string> service;
  std::string command;
  nlohmann::json args; // always an object
};

// Who is calling: the window's label and the origin of the page it shows.
struct caller {
  std::string label;
  std::string origin;
};

// Arrays and objects a message may nest, itself included.
inline constexpr std::size_t max_message_depth = 64;

// Accepts exactly {"service": string|null, "command": string, "args": object}, nested no deeper
// than max_message_depth; a deeper one is refused before any of it is built.
result<call_message> parse_call(std::string_view raw);

// "scheme://host[:port]" of an absolute URI, lower-cased; empty when there is none.
std::string origin_of(std::string_view uri);

// Refuses the call unless the capability covers the calling page and window and grants the pair.
result<void> check_permission(const capability &cap, const caller &from, std::string_view service,
                              std::string_view command);

// Refuses calls from pages that are not the program's own.
result<void> check_origin(const capability &cap, const caller &from, std::string_view what);

} // namespace torvane
