// A program of this build that restarts itself the way the shipped one does, with the real shell
// and its web view processes. Run without the marker in its environment it opens the configured
// windows, waits for the page, ends its shell and restarts; the restarted image then watches for
// children it never started (the old image's, alive or zombies) and prints what it saw.
// Exits 0 when the restarted image had no such child, 1 when it had, 2 when it could not run.
#include "platform/gtk/gtk_shell.hpp"
#include "platform/gtk/page_driver.hpp"
#include "platform/gtk/restart.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char *marker = "TORVANE_RESTART_PROBE_AGAIN";

struct seen {
  int alive = 0;
  int zombies = 0;
};

seen children_now() {
  seen out;
  const std::string self = std::to_string(::getpid());
  std::error_code unreadable;
  for (const auto &entry : std::filesystem::directory_iterator{"/proc", unreadable}) {
    std::ifstream stat{entry.path() / "stat"};
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) {
      continue;
    }
    char state = 0;
    long parent = 0;
    if (std::sscanf(line.c_str() + line.rfind(')') + 1, " %c %ld", &state, &parent) != 2 ||
        std::to_string(parent) != self) {
      continue;
    }
    ++(state == 'Z' ? out.zombies : out.alive);
  }
  return out;
}

int watch_after_restart() {
  // The old image's processes notice their shell is gone within moments; give them time to end.
  seen most;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds{4};
  while (std::chrono::steady_clock::now() < until) {
    const auto now = children_now();
    most.alive = std::max(most.alive, now.alive);
    most.zombies = std::max(most.zombies, now.zombies);
    std::this_thread::sleep_for(std::chrono::milliseconds{50});
  }
  std::printf("after restart: %d running children, %d zombies\n", most.alive, most.zombies);
  return most.alive + most.zombies == 0 ? 0 : 1;
}

} // namespace

int main() {
  using namespace torvane;
  if (std::getenv(marker) != nullptr) {
    return watch_after_restart();
  }
  std::error_code failed;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", failed);
  auto built = gtk::shell_builder{}.build(generated_context(asset_table{embedded_files()}));
  if (failed || !built) {
    std::fprintf(stderr, "cannot build the shell\n");
    return 2;
  }
  auto app = std::move(built.value());
  for (const auto &config : app->context().windows) {
    auto opened = app->open_window(config);
    if (!opened || !gtk::driver::wait_loaded(opened.value())) {
      std::fprintf(stderr, "window %s did not load\n", config.label.c_str());
      return 2;
    }
  }
  std::printf("before restart: %d running children\n", children_now().alive);
  std::fflush(stdout);
  app.reset();
  ::setenv(marker, "1", 1);
  const auto restarted = gtk::restart_program(self.string());
  std::fprintf(stderr, "%s\n", restarted.err().message.c_str());
  return 2;
}
