#pragma once

#include "commands/dialog_options.hpp"
#include "platform/gtk/gtk_shell.hpp"

#include <functional>
#include <optional>
#include <string>

namespace torvane::gtk {

using save_answer = std::function<void(std::optional<std::string> path)>;
// Chooses where to save; the default is the desktop's own file chooser.
using save_picker =
    std::function<void(web_window *parent, const file_dialog_options &options, save_answer answer)>;

// The native dialog service: save, open and message, plus the page script that routes
// window.alert and window.confirm through the message command.
registration dialog_service(save_picker picker = {});

} // namespace torvane::gtk
