#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torvane::gtk {

// One environment variable's value, or nothing when it is unset.
using env_reader = std::function<std::optional<std::string>(std::string_view name)>;
using env_list = std::vector<std::pair<std::string, std::string>>;

// Whether GL in this session is Mesa's software rasterizer: asked for by the user, or no GPU
// render node to draw with.
[[nodiscard]] bool software_gl(const env_reader &env,
                               const std::filesystem::path &dri = "/dev/dri");

// What the web views' processes are started with where GL is software. WebKit would otherwise
// paint every layer through GL too, which on the CPU costs more memory than painting it there,
// and each composited frame would wake a rasterizer thread on every core, making every other
// thread (the page's, the bridge's) wait for a core 60 times a second while anything animates.
// Variables the user has set are left alone.
[[nodiscard]] env_list software_gl_environment(const env_reader &env);

// Sets the above in this process before WebKit starts, so its child processes inherit it.
void tune_for_software_gl();

} // namespace torvane::gtk
