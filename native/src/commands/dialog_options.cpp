/*
 * Checks the JSON arguments of the save, open and message dialogs and turns them into option
 * structs. Save and open share one parser, told apart by a flag that widens the set of accepted
 * keys for open. Unknown keys are refused first, then the fields are read, and a failure is
 * returned as an error naming the command and the key. Nothing here shows a dialog or touches the
 * file system.
 */
#include "commands/dialog_options.hpp"

#include "router/args.hpp"

#include <array>
#include <utility>

namespace torvane {
namespace {

// A missing key and an explicit null both give an empty optional, while "" is kept as a present,
// empty string.
result<std::optional<std::string>> optional_string(const nlohmann::json &obj, std::string_view key,
                                                   std::string_view command) {
  const auto found = obj.find(key);
  if (found == obj.end() || found->is_null()) {
    return std::optional<std::string>{};
  }
  if (!found->is_string()) {
    return argument_error(command, key, "expected a string");
  }
  return std::optional<std::string>{found->get<std::string>()};
}

result<std::vector<file_filter>> parse_filters(const nlohmann::json &obj,
                                               std::string_view command) {
  std::vector<file_filter> filters;
  const auto found = obj.find("filters");
  if (found == obj.end() || found->is_null()) {
    return filters;
  }
  // One error serves every malformed shape below, so the page isn't told which entry was wrong.
  const auto bad = argument_error(command, "filters",
                                  "expected a list of {name, extensions} with text extensions");
  if (!found->is_array()) {
    return bad;
  }
  for (const auto &entry : *found) {
    // The size and contains tests must come before the lookups, because operator[] on a const JSON
    // object requires the key to exist. {"name": "Text", "extensions": ["txt"]} passes; a third
    // key makes the size 3 and is refused.
    if (!entry.is_object() || entry.size() != 2 || !entry.contains("name") ||
        !entry.contains("extensions") || !entry["name"].is_string() ||
        !entry["extensions"].is_array()) {
      return bad;
    }
    file_filter filter{entry["name"].get<std::string>(), {}};
    for (const auto &ext : entry["extensions"]) {
      // An empty extensions list is accepted, but an empty string inside it is not.
      if (!ext.is_string() || ext.get<std::string>().empty()) {
        return bad;
      }
      filter.extensions.push_back(ext.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

result<file_dialog_options> parse_file_args(const nlohmann::json &args, std::string_view command,
                                            bool for_open) {
  if (auto ok = expect_only(args, {"options"}, command); !ok) {
    return ok.err();
  }
  const auto found = args.find("options");
  if (found == args.end() || found->is_null()) {
    return file_dialog_options{};
  }
  if (!found->is_object()) {
    return argument_error(command, "options", "expected an object");
  }
  const auto &options = *found;
  // For save, "multiple" and "directory" are refused here, so the shared reads further down find
  // neither key and fall back to the false they pass.
  const auto allowed =
      for_open ? expect_only(options, {"title", "defaultPath", "filters", "multiple", "directory"},
                             command)
               : expect_only(options, {"title", "defaultPath", "filters"}, command);
  if (!allowed) {
    return allowed.err();
  }
  file_dialog_options parsed;
  auto title = optional_string(options, "title", command);
  auto default_path = optional_string(options, "defaultPath", command);
  auto filters = parse_filters(options, command);
  auto multiple = bool_arg(options, "multiple", command, false);
  auto directory = bool_arg(options, "directory", command, false);
  // All five fields are parsed before any result is looked at. The first error in this list is
  // reported, so a bad title wins over bad filters, and the value() calls below are reached only
  // once all five have succeeded.
  for (const auto *failed :
       {title ? nullptr : &title.err(), default_path ? nullptr : &default_path.err(),
        filters ? nullptr : &filters.err(), multiple ? nullptr : &multiple.err(),
        directory ? nullptr : &directory.err()}) {
    if (failed != nullptr) {
      return *failed;
    }
  }
  parsed.title = std::move(title.value());
  parsed.default_path = std::move(default_path.value());
  parsed.filters = std::move(filters.value());
  parsed.multiple = multiple.value();
  parsed.directory = directory.value();
  return parsed;
}

} // namespace

result<file_dialog_options> parse_save_args(const nlohmann::json &args) {
  return parse_file_args(args, "save", false);
}

result<file_dialog_options> parse_open_args(const nlohmann::json &args) {
  return parse_file_args(args, "open", true);
}

result<message_options> parse_message_args(const nlohmann::json &args) {
  constexpr std::string_view command = "message";
  if (auto ok = expect_only(args, {"message", "title", "kind", "buttons"}, command); !ok) {
    return ok.err();
  }
  auto text = string_arg(args, "message", command);
  if (!text) {
    return text.err();
  }
  auto title = optional_string(args, "title", command);
  if (!title) {
    return title.err();
  }
  message_options parsed{std::move(text.value()), std::move(title.value())};

  static constexpr std::array<std::pair<std::string_view, message_kind>, 3> kinds{{
      {"info", message_kind::info},
      {"warning", message_kind::warning},
      {"error", message_kind::error},
  }};
  static constexpr std::array<std::pair<std::string_view, message_buttons>, 3> buttons{{
      {"Ok", message_buttons::ok},
      {"OkCancel", message_buttons::ok_cancel},
      {"YesNo", message_buttons::yes_no},
  }};
  // Looks a string up in a name table and writes the matching enum value to out. A missing or null
  // key leaves out untouched, so the defaults of message_options stand: info and ok. The match is
  // exact: "OkCancel" selects ok_cancel, while "okcancel" or a number ends in the error.
  const auto pick = [&](std::string_view key, const auto &table, auto &out) -> result<void> {
    const auto found = args.find(key);
    if (found == args.end() || found->is_null()) {
      return {};
    }
    if (found->is_string()) {
      for (const auto &[name, value] : table) {
        if (found->template get<std::string>() == name) {
          out = value;
          return {};
        }
      }
    }
    return argument_error(command, key, "unsupported value");
  };
  if (auto ok = pick("kind", kinds, parsed.kind); !ok) {
    return ok.err();
  }
  if (auto ok = pick("buttons", buttons, parsed.buttons); !ok) {
    return ok.err();
  }
  return parsed;
}

} // namespace torvane
