/*
 * Checks a page's request for a new window and builds the window_config for it, and also picks the
 * label a window command acts on. Parsing runs from the outer object to the label, the URL, the
 * geometry and the flags, and stops at the first failing stage, so a config is returned only when
 * every field passed. The URL must resolve to one of the program's own origins, which are read
 * from the app context along with the background colour.
 */
#include "commands/window_options.hpp"

#include "events/event_hub.hpp"
#include "router/args.hpp"
#include "router/message.hpp"

#include <algorithm>

namespace torvane {
namespace {

constexpr std::string_view create = "create_webview_window";

// The range is tested on the double before the cast, since converting a double that doesn't fit an
// int is undefined. Fractions are then cut towards zero: with limits 1 and 16384, 800.9 gives 800,
// but 0.5 is refused rather than becoming 0.
result<std::optional<int>> optional_int(const nlohmann::json &obj, std::string_view key, int min,
                                        int max) {
  const auto found = obj.find(key);
  if (found == obj.end() || found->is_null()) {
    return std::optional<int>{};
  }
  if (!found->is_number()) {
    return argument_error(create, key, "expected a number");
  }
  const auto value = found->get<double>();
  if (value < min || value > max) {
    return argument_error(
        create, key, "must lie between " + std::to_string(min) + " and " + std::to_string(max));
  }
  return std::optional<int>{static_cast<int>(value)};
}

result<std::string> page_url(const nlohmann::json &options, const app_context &app) {
  const auto found = options.find("url");
  std::string url = "index.html";
  if (found != options.end() && !found->is_null()) {
    if (!found->is_string()) {
      return argument_error(create, "url", "expected a string");
    }
    url = found->get<std::string>();
  }
  // A URL with a scheme and host is returned unchanged, provided its origin is in the capability's
  // list.
  if (url.find("://") != std::string::npos) {
    const auto &own = app.default_capability.origins;
    if (std::ranges::find(own, origin_of(url)) == own.end()) {
      return argument_error(create, "url", "only the program's own pages may be opened");
    }
    return url;
  }
  // Relative to the page root: "./index.html#x" and "/index.html#x" name the same page.
  if (url.starts_with("./")) {
    url.erase(0, 2);
  }
  // Every leading slash goes, so "//host/x" becomes "host/x" and stays a path under the app
  // origin.
  while (url.starts_with('/')) {
    url.erase(0, 1);
  }
  // A colon before the first "/", "?" or "#" would mark a scheme. "mailto:x" has its colon at 6
  // and no delimiter, so 6 < npos and it is refused; "index.html#a:b" has "#" at 10 and the colon
  // at 12, so it passes. With neither present, npos < npos is false.
  if (url.find(':') < url.find_first_of("/?#") || url.starts_with("..")) {
    return argument_error(create, "url", "only the program's own pages may be opened");
  }
  return app.app_origin + "/" + url;
}

} // namespace

result<window_config> parse_window_options(const nlohmann::json &args, const app_context &app) {
  if (auto ok = expect_only(args, {"options"}, create); !ok) {
    return ok.err();
  }
  const auto found = args.find("options");
  if (found == args.end() || !found->is_object()) {
    return argument_error(create, "options", "expected an object");
  }
  const auto &options = *found;
  if (auto ok = expect_only(options,
                            {"label", "url", "title", "width", "height", "x", "y", "minWidth",
                             "minHeight", "resizable", "alwaysOnTop", "focus"},
                            create);
      !ok) {
    return ok.err();
  }
  auto label = string_arg(options, "label", create);
  if (!label) {
    return label.err();
  }
  if (!is_valid_event_name(label.value())) {
    return argument_error(create, "label",
                          "may hold only letters, digits and the characters - / : _");
  }
  auto url = page_url(options, app);
  if (!url) {
    return url.err();
  }

  window_config config;
  config.label = std::move(label.value());
  config.url = std::move(url.value());
  const auto title = options.find("title");
  if (title != options.end() && !title->is_null()) {
    if (!title->is_string()) {
      return argument_error(create, "title", "expected a string");
    }
    config.title = title->get<std::string>();
  }

  constexpr int max_side = 16384;
  const auto width = optional_int(options, "width", 1, max_side);
  const auto height = optional_int(options, "height", 1, max_side);
  const auto min_width = optional_int(options, "minWidth", 0, max_side);
  const auto min_height = optional_int(options, "minHeight", 0, max_side);
  const auto x = optional_int(options, "x", -max_side, max_side);
  const auto y = optional_int(options, "y", -max_side, max_side);
  // Each result must be known to hold a value before the value() calls below. The list order
  // decides which error is reported when several fields are bad.
  for (const auto *r : {&width, &height, &min_width, &min_height, &x, &y}) {
    if (!*r) {
      return r->err();
    }
  }
  // This tests whether the values are present, not what they are, so x = 0 counts as given. The
  // error names the missing partner: x alone is reported against "y".
  if (x.value().has_value() != y.value().has_value()) {
    return argument_error(create, x.value() ? "y" : "x", "x and y come together");
  }
  // An omitted or null size keeps the window_config default, 800 by 600.
  config.width = width.value().value_or(config.width);
  config.height = height.value().value_or(config.height);
  config.min_width = min_width.value().value_or(0);
  config.min_height = min_height.value().value_or(0);
  config.x = x.value();
  config.y = y.value();

  const auto resizable = bool_arg(options, "resizable", create, true);
  const auto on_top = bool_arg(options, "alwaysOnTop", create, false);
  const auto focus = bool_arg(options, "focus", create, true);
  for (const auto *r : {&resizable, &on_top, &focus}) {
    if (!*r) {
      return r->err();
    }
  }
  config.resizable = resizable.value();
  config.always_on_top = on_top.value();
  config.focus = focus.value();
  // A new window takes the background of the first configured window, with a fixed colour when
  // there is none.
  config.background = app.windows.empty() ? rgba{8, 9, 13, 255} : app.windows.front().background;
  return config;
}

// A given label is only checked for being a string; whether such a window exists isn't tested
// here.
result<std::string> target_label(const nlohmann::json &args, std::string_view command,
                                 const std::string &caller_label) {
  const auto found = args.find("label");
  if (found == args.end() || found->is_null()) {
    return caller_label;
  }
  if (!found->is_string()) {
    return argument_error(command, "label", "expected a string");
  }
  return found->get<std::string>();
}

} // namespace torvane
