#pragma once

#include "core/result.hpp"

#include <chrono>
#include <string>

namespace torvane::gtk {

// Waits until every child of this process has ended and been reaped. The web view's processes
// end by themselves once their shell is gone; whatever is still running after `grace` is asked to
// stop, and after a second more is killed.
void reap_children(std::chrono::milliseconds grace = std::chrono::seconds{2});

// Replaces this process with `program`, started anew without arguments, once its children are
// reaped: the new image never waits for children it did not start, so any left over would stay
// behind as zombies. Returns only when the program cannot be started.
result<void> restart_program(const std::string &program);

} // namespace torvane::gtk
