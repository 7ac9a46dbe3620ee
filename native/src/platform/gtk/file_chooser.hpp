#pragma once

#include "commands/dialog_options.hpp"
#include "platform/gtk/gtk_shell.hpp"

#include <functional>
#include <gtk/gtk.h>
#include <optional>
#include <string>
#include <vector>

namespace torvane::gtk {

class web_window;

using file_answer = std::function<void(std::vector<std::string> paths)>;

// Runs the desktop's file chooser without blocking the loop; answers no paths when cancelled.
void run_chooser(web_window *parent, GtkFileChooserAction action,
                 const file_dialog_options &options, file_answer answer);

void native_save(web_window *parent, const file_dialog_options &options, save_answer answer);

} // namespace torvane::gtk
