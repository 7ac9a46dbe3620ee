#pragma once

#include "core/result.hpp"

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace torvane {

// Argument errors name the argument and the command, so the page sees what it got wrong.
error argument_error(std::string_view command, std::string_view key, std::string_view why);

// Rejects any key of `args` that is not in `allowed`.
result<void> expect_only(const nlohmann::json &args,
                         std::initializer_list<std::string_view> allowed, std::string_view command);

result<std::string> string_arg(const nlohmann::json &args, std::string_view key,
                               std::string_view command);

// An optional true/false: absent or null gives `fallback`.
result<bool> bool_arg(const nlohmann::json &args, std::string_view key, std::string_view command,
                      bool fallback);

} // namespace torvane
