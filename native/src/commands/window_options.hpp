#pragma once

#include "config/app_config.hpp"
#include "core/result.hpp"

#include <nlohmann/json.hpp>
#include <string>

namespace torvane {

// create_webview_window {options: {label, url?, title?, width?, height?, x?, y?, minWidth?,
// minHeight?, resizable?, alwaysOnTop?, focus?}}. Sizes and places are logical pixels; x and y
// come together or not at all (then the desktop places the window). `url` is a page of ours:
// relative to the app origin ("index.html#/positions-mini", the default "index.html") or absolute
// on one of our own origins.
result<window_config> parse_window_options(const nlohmann::json &args, const app_context &app);

// {label?}: the window a window command acts on; the calling window when absent.
result<std::string> target_label(const nlohmann::json &args, std::string_view command,
                                 const std::string &caller_label);

} // namespace torvane
