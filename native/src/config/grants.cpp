/*
 * Holds two fixed tables of service commands, granted and refused, and answers whether a given
 * service and command pair is granted. Each table groups command names under a service name, and a
 * lookup finds the service first and then the command in its list. Only the granted table decides
 * the answer, so a pair found in neither table is treated just like a refused one. The tables are
 * compile-time constants, so there is no state to set up and a grant can't change at run time.
 */
#include "config/grants.hpp"

#include <algorithm>
#include <array>

namespace torvane {
namespace {

using namespace std::string_view_literals;

// The sv suffix makes the deduced element type std::string_view and the deduced size follow the
// list. Plain literals would give an array of const char pointers instead.
constexpr std::array app_granted{
    "bundle_type"sv,       "identifier"sv,      "name"sv,
    "register_listener"sv, "remove_listener"sv, "supports_multiple_windows"sv,
    "shell_version"sv,     "version"sv,
};
// Of the dialog commands, only save is granted; message and open are in the refused list.
constexpr std::array dialog_granted{"save"sv};
constexpr std::array event_granted{"emit"sv, "emit_to"sv, "listen"sv, "unlisten"sv};
constexpr std::array image_granted{"from_bytes"sv, "from_path"sv, "new"sv, "rgba"sv, "size"sv};
// A name counts only together with its service: set_enabled and set_icon are granted here for
// menus, yet refused for windows.
constexpr std::array menu_granted{
    "append"sv,
    "create_default"sv,
    "get"sv,
    "insert"sv,
    "is_checked"sv,
    "is_enabled"sv,
    "items"sv,
    "new"sv,
    "popup"sv,
    "prepend"sv,
    "remove"sv,
    "remove_at"sv,
    "set_accelerator"sv,
    "set_as_app_menu"sv,
    "set_as_help_menu_for_nsapp"sv,
    "set_as_window_menu"sv,
    "set_as_windows_menu_for_nsapp"sv,
    "set_checked"sv,
    "set_enabled"sv,
    "set_icon"sv,
    "set_text"sv,
    "text"sv,
};
constexpr std::array path_granted{
    "basename"sv, "dirname"sv,   "extname"sv, "is_absolute"sv,
    "join"sv,     "normalize"sv, "resolve"sv, "resolve_directory"sv,
};
// Restarting is granted while exit is refused, both here and under app.
constexpr std::array process_granted{"restart"sv};
constexpr std::array resources_granted{"close"sv};
constexpr std::array tray_granted{
    "get_by_id"sv,
    "new"sv,
    "remove_by_id"sv,
    "set_icon"sv,
    "set_icon_as_template"sv,
    "set_icon_with_as_template"sv,
    "set_menu"sv,
    "set_show_menu_on_left_click"sv,
    "set_temp_dir_path"sv,
    "set_title"sv,
    "set_tooltip"sv,
    "set_visible"sv,
};
constexpr std::array updater_granted{"check"sv, "download"sv, "download_and_install"sv,
                                     "install"sv};
// Opening a whole window is granted through create_webview_window, while create_webview is
// refused.
constexpr std::array webview_granted{"create_webview_window"sv, "get_all_webviews"sv,
                                     "internal_toggle_devtools"sv, "webview_position"sv,
                                     "webview_size"sv};
// Several commands are granted without their counterpart: show but not hide, unminimize but not
// minimize, close but not destroy. Likewise internal_toggle_maximize is here and toggle_maximize
// is refused, so similar names need checking in both lists.
constexpr std::array window_granted{
    "activity_name"sv,
    "available_monitors"sv,
    "close"sv,
    "current_monitor"sv,
    "cursor_position"sv,
    "get_all_windows"sv,
    "inner_position"sv,
    "inner_size"sv,
    "internal_toggle_maximize"sv,
    "is_always_on_top"sv,
    "is_closable"sv,
    "is_decorated"sv,
    "is_enabled"sv,
    "is_focused"sv,
    "is_fullscreen"sv,
    "is_maximizable"sv,
    "is_maximized"sv,
    "is_minimizable"sv,
    "is_minimized"sv,
    "is_resizable"sv,
    "is_visible"sv,
    "monitor_from_point"sv,
    "outer_position"sv,
    "outer_size"sv,
    "primary_monitor"sv,
    "scale_factor"sv,
    "scene_identifier"sv,
    "set_always_on_top"sv,
    "set_focus"sv,
    "show"sv,
    "theme"sv,
    "title"sv,
    "unminimize"sv,
};

// A list takes effect only through its entry here, as is_granted searches nothing else. Keep one
// entry per service: the search stops at the first match, so commands under a second entry of the
// same name would never be found.
constexpr std::array granted{
    service_commands{"app", app_granted},         service_commands{"dialog", dialog_granted},
    service_commands{"event", event_granted},     service_commands{"image", image_granted},
    service_commands{"menu", menu_granted},       service_commands{"path", path_granted},
    service_commands{"process", process_granted}, service_commands{"resources", resources_granted},
    service_commands{"tray", tray_granted},       service_commands{"updater", updater_granted},
    service_commands{"webview", webview_granted}, service_commands{"window", window_granted},
};

// No name here is also in app_granted, and the other refused lists keep apart from their granted
// lists in the same way. To grant a command, move its name across rather than copying it, or the
// two tables will contradict each other.
constexpr std::array app_refused{
    "app_hide"sv,
    "app_show"sv,
    "default_window_icon"sv,
    "exit"sv,
    "fetch_data_store_identifiers"sv,
    "remove_data_store"sv,
    "set_app_theme"sv,
    "set_dock_visibility"sv,
};
constexpr std::array dialog_refused{"message"sv, "open"sv};
constexpr std::array process_refused{"exit"sv};
constexpr std::array webview_refused{
    "clear_all_browsing_data"sv,
    "create_webview"sv,
    "print"sv,
    "reparent"sv,
    "set_webview_auto_resize"sv,
    "set_webview_background_color"sv,
    "set_webview_focus"sv,
    "set_webview_position"sv,
    "set_webview_size"sv,
    "set_webview_zoom"sv,
    "webview_close"sv,
    "webview_hide"sv,
    "webview_show"sv,
};
// These names are matched as whole strings, so refusing set_focusable has no bearing on set_focus,
// which is granted.
constexpr std::array window_refused{
    "center"sv,
    "create"sv,
    "destroy"sv,
    "hide"sv,
    "minimize"sv,
    "request_user_attention"sv,
    "set_always_on_bottom"sv,
    "set_background_color"sv,
    "set_badge_count"sv,
    "set_badge_label"sv,
    "set_closable"sv,
    "set_content_protected"sv,
    "set_cursor_grab"sv,
    "set_cursor_icon"sv,
    "set_cursor_position"sv,
    "set_cursor_visible"sv,
    "set_decorations"sv,
    "set_effects"sv,
    "set_enabled"sv,
    "set_focusable"sv,
    "set_fullscreen"sv,
    "set_fullscreen_on_monitor"sv,
    "set_icon"sv,
    "set_ignore_cursor_events"sv,
    "set_max_size"sv,
    "set_maximizable"sv,
    "set_min_size"sv,
    "set_minimizable"sv,
    "set_overlay_icon"sv,
    "set_position"sv,
    "set_progress_bar"sv,
    "set_resizable"sv,
    "set_shadow"sv,
    "set_simple_fullscreen"sv,
    "set_size"sv,
    "set_size_constraints"sv,
    "set_skip_taskbar"sv,
    "set_theme"sv,
    "set_title"sv,
    "set_title_bar_style"sv,
    "set_visible_on_all_workspaces"sv,
    "start_dragging"sv,
    "start_resize_dragging"sv,
    "toggle_maximize"sv,
    "unmaximize"sv,
};

// Only services with at least one refused command appear here. Event, image, menu, path,
// resources, tray and updater have no entry, so code walking this table can't expect to find every
// service.
constexpr std::array refused{
    service_commands{"app", app_refused},         service_commands{"dialog", dialog_refused},
    service_commands{"process", process_refused}, service_commands{"webview", webview_refused},
    service_commands{"window", window_refused},
};

} // namespace

// The span views an array with static storage, so it stays valid for as long as the program runs.
std::span<const service_commands> granted_commands() { return granted; }

std::span<const service_commands> refused_commands() { return refused; }

// Both names must match exactly, including case. ("window", "show") is true; ("window", "hide")
// finds the service but not the command and is false; an unlisted service is false whatever the
// command.
bool is_granted(std::string_view service, std::string_view command) {
  // The projection compares each entry's service member with the name. The end test must come
  // first in the return expression, because an unknown service leaves no entry whose commands
  // could be read.
  const auto *const entry = std::ranges::find(granted, service, &service_commands::service);
  return entry != granted.end() &&
         std::ranges::find(entry->commands, command) != entry->commands.end();
}

} // namespace torvane
