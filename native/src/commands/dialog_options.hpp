#pragma once

#include "core/result.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace torvane {

struct file_filter {
  std::string name;
  std::vector<std::string> extensions; // without the dot
};

struct file_dialog_options {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::vector<file_filter> filters;
  bool multiple = false;  // open only
  bool directory = false; // open only
};

enum class message_buttons { ok, ok_cancel, yes_no };
enum class message_kind { info, warning, error };

struct message_options {
  std::string message;
  std::optional<std::string> title;
  message_kind kind = message_kind::info;
  message_buttons buttons = message_buttons::ok;
};

// {"options": {title?, defaultPath?, filters?}}; for open also multiple? and directory?.
result<file_dialog_options> parse_save_args(const nlohmann::json &args);
result<file_dialog_options> parse_open_args(const nlohmann::json &args);
// {message, title?, kind?, buttons?}
result<message_options> parse_message_args(const nlohmann::json &args);

} // namespace torvane
