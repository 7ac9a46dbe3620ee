#pragma once

#include "core/result.hpp"
#include "router/router.hpp"

#include <nlohmann/json.hpp>

namespace torvane {

// Creates or truncates `path` and writes `content`'s UTF-8 bytes. Argument errors come back as
// errc::bad_argument and touch no file; every other failure as errc::failed with the text the
// page shows.
result<void> write_text_file(const nlohmann::json &args);

// The program's own commands.
void add_own_commands(router &r);

} // namespace torvane
