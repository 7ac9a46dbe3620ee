#pragma once

#include "platform/gtk/gtk_shell.hpp"

namespace torvane::gtk {

// The process-control service: exit with a code, and restart.
registration process_service();

} // namespace torvane::gtk
