#pragma once

#include "config/app_config.hpp"
#include "router/router.hpp"

#include <string>

namespace torvane {

// The application service's getters: version, name, identifier and the facts of this shell.
void add_app_commands(router &r, const identity &app, std::string shell_version);

} // namespace torvane
