/*
 * Checks and reads the arguments of a command call, turning a problem into a bad_argument error
 * that quotes the key and the command. Checking stops at the first problem, so a call with several
 * mistakes reports one. Types are tested before values are read, so a wrong type gives an error
 * result and no exception.
 */
#include "router/args.hpp"

#include <algorithm>

namespace torvane {

error argument_error(std::string_view command, std::string_view key, std::string_view why) {
  return {errc::bad_argument, "invalid argument `" + std::string{key} + "` of command `" +
                                  std::string{command} + "`: " + std::string{why}};
}

result<void> expect_only(const nlohmann::json &args,
                         std::initializer_list<std::string_view> allowed,
                         std::string_view command) {
  for (const auto &[key, value] : args.items()) {
    // With an empty allowed list, any key at all is refused.
    if (std::ranges::find(allowed, key) == allowed.end()) {
      return argument_error(command, key, "unknown argument");
    }
  }
  return {};
}

result<std::string> string_arg(const nlohmann::json &args, std::string_view key,
                               std::string_view command) {
  const auto found = args.find(key);
  if (found == args.end()) {
    return argument_error(command, key, "missing required argument");
  }
  // Null counts as present but is refused here; an empty string passes.
  if (!found->is_string()) {
    return argument_error(command, key, "expected a string");
  }
  return found->get<std::string>();
}

result<bool> bool_arg(const nlohmann::json &args, std::string_view key, std::string_view command,
                      bool fallback) {
  const auto found = args.find(key);
  if (found == args.end() || found->is_null()) {
    return fallback;
  }
  if (!found->is_boolean()) {
    return argument_error(command, key, "expected true or false");
  }
  return found->get<bool>();
}

} // namespace torvane
