#include "platform/gtk/restart.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <glib.h>
#include <memory>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace torvane::gtk {
namespace {

// The processes whose parent is this one, read from /proc (field 4 of stat, after the name).
std::vector<pid_t> children() {
  std::vector<pid_t> found;
  const std::unique_ptr<DIR, int (*)(DIR *)> proc{::opendir("/proc"), ::closedir};
  if (!proc) {
    return found;
  }
  const pid_t self = ::getpid();
  while (const dirent *entry = ::readdir(proc.get())) {
    char *end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') {
      continue;
    }
    std::ifstream stat{std::string{"/proc/"} + entry->d_name + "/stat"};
    std::string line;
    if (!std::getline(stat, line)) {
      continue;
    }
    // The name may hold spaces and parentheses; the fields after its last ')' do not.
    const auto close = line.rfind(')');
    if (close == std::string::npos) {
      continue;
    }
    char state = 0;
    long parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) == 2 && parent == self) {
      found.push_back(static_cast<pid_t>(pid));
    }
  }
  return found;
}

void signal_children(int signal) {
  for (const auto pid : children()) {
    ::kill(pid, signal);
  }
}

} // namespace

void reap_children(std::chrono::milliseconds grace) {
  using clock = std::chrono::steady_clock;
  // GLib's child watches would race us for the same children; nothing of theirs runs any more.
  std::signal(SIGCHLD, SIG_DFL);
  const auto asked_at = clock::now() + grace;
  const auto killed_at = asked_at + std::chrono::seconds{1};
  // A child stuck in the kernel may never end; the restart must not hang on it.
  const auto given_up_at = killed_at + std::chrono::seconds{2};
  bool asked = false;
  bool killed = false;
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(-1, &status, WNOHANG);
    if (ended > 0 || (ended < 0 && errno == EINTR)) {
      continue;
    }
    if (ended < 0) {
      return; // ECHILD: none left
    }
    const auto now = clock::now();
    if (now >= given_up_at) {
      return;
    }
    if (!asked && now >= asked_at) {
      signal_children(SIGTERM);
      asked = true;
    } else if (!killed && now >= killed_at) {
      signal_children(SIGKILL);
      killed = true;
    }
    // WebKit lets its processes go from the main loop, which nothing else runs any more.
    while (g_main_context_iteration(nullptr, FALSE) != FALSE) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds{5});
  }
}

result<void> restart_program(const std::string &program) {
  reap_children();
  std::string path = program;
  const std::array<char *, 2> argv{path.data(), nullptr};
  ::execv(path.c_str(), argv.data());
  return error{errc::failed, "restart failed: " + std::string{std::strerror(errno)}};
}

} // namespace torvane::gtk
