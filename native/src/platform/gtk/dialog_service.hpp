#pragma once

#include "platform/gtk/gtk_shell.hpp"

namespace torvane::gtk {

// The native dialog service: save, open and message, plus the page script that routes
// window.alert and window.confirm through the message command. Save asks the shell's save picker.
registration dialog_service();

} // namespace torvane::gtk
