#pragma once

#include "platform/gtk/gtk_shell.hpp"

namespace torvane::gtk {

// The shell's window and web-view commands. Commands that act on a window take {label?}: the
// calling window when absent. Sizes and positions are answered in physical pixels.
//   window: get_all_windows, show, unminimize, set_focus, set_always_on_top {value}, close,
//           inner_size, outer_size, inner_position, outer_position, scale_factor, title,
//           is_visible, is_focused, is_minimized, is_maximized, is_always_on_top
//   webview: get_all_webviews, create_webview_window {options} (see window_options.hpp)
// A created window is announced with the event "shell:window-created" {label}, a failed one
// with "shell:window-error" {label, error}, both to every window. Each window's own page gets
// "shell:resized" {width, height} and "shell:moved" {x, y} when the window changes.
void add_window_commands(shell &app);

} // namespace torvane::gtk
