/*
 * Decides from environment variables and the device directory whether GL is drawn on the CPU, and
 * if so fills in the variables that suit it. The decision and the list reach the environment only
 * through the reader they are given; the last function supplies one backed by the process and
 * applies the result.
 */
#include "platform/gtk/software_gl.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <glib.h>
#include <system_error>

namespace torvane::gtk {
namespace {

bool truthy(const std::optional<std::string> &value) {
  constexpr std::array<std::string_view, 4> yes{"1", "true", "yes", "y"};
  return value && std::ranges::find(yes, *value) != yes.end();
}

// A missing or unreadable directory sets the error code, which ends the loop without throwing and
// counts as no render node.
bool has_render_node(const std::filesystem::path &dri) {
  std::error_code failed;
  for (std::filesystem::directory_iterator it{dri, failed}, end; !failed && it != end;
       it.increment(failed)) {
    if (it->path().filename().string().starts_with("renderD")) {
      return true;
    }
  }
  return false;
}

} // namespace

bool software_gl(const env_reader &env, const std::filesystem::path &dri) {
  if (truthy(env("LIBGL_ALWAYS_SOFTWARE"))) {
    return true;
  }
  constexpr std::array<std::string_view, 2> software_drivers{"llvmpipe", "softpipe"};
  if (const auto driver = env("GALLIUM_DRIVER");
      driver && std::ranges::find(software_drivers, *driver) != software_drivers.end()) {
    return true;
  }
  return !has_render_node(dri);
}

env_list software_gl_environment(const env_reader &env) {
  // Two rasterizer threads still draw the window's frames at the page's frame rate.
  const env_list wanted{{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"}, {"LP_NUM_THREADS", "2"}};
  env_list unset;
  // A variable set to an empty string still has a value and is left out: with LP_NUM_THREADS=4
  // already set, only the WebKit entry is returned.
  std::ranges::copy_if(wanted, std::back_inserter(unset),
                       [&env](const auto &entry) { return !env(entry.first).has_value(); });
  return unset;
}

void tune_for_software_gl() {
  const env_reader env = [](std::string_view name) -> std::optional<std::string> {
    const char *const value = g_getenv(std::string{name}.c_str());
    return value == nullptr ? std::nullopt : std::optional<std::string>{value};
  };
  if (!software_gl(env)) {
    return;
  }
  for (const auto &[name, value] : software_gl_environment(env)) {
    g_setenv(name.c_str(), value.c_str(), FALSE);
  }
}

} // namespace torvane::gtk
