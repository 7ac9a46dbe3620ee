#pragma once
// Drives a shell of this build from outside its loop: spins the main context, runs script in a
// window's page, and keeps the fake engine running as a child process for the page to talk to.

#include "core/result.hpp"
#include "platform/gtk/glib_ptr.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gio/gio.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace torvane::gtk {

class web_window;

namespace driver {

using namespace std::chrono_literals;

// Runs the main loop until `done` holds or the limit passes; false on the limit.
bool spin_until(const std::function<bool()> &done, std::chrono::milliseconds limit = 20s);
void spin_for(std::chrono::milliseconds span);

// Runs `body` as an async function in the page: {ok: true, value} or {ok: false, error}, where
// error is the rejection as the page saw it, a script failure, or "timeout".
nlohmann::json page_eval(web_window *window, const std::string &body,
                         std::chrono::milliseconds limit = 20s);

// The view has an address and nothing is loading any more.
bool wait_loaded(web_window *window, std::chrono::milliseconds limit = 20s);

// The fake engine (web/e2e/fakeEngine) in a node child process on a free loopback port. It ends
// when this object goes, or with the process that owns it, since its stdin closes then.
class engine_process {
  struct passkey {};

public:
  explicit engine_process(passkey /*unused*/) {}
  // Needs node on the PATH and the repository's node_modules.
  static result<std::unique_ptr<engine_process>> start(const std::filesystem::path &repo);

  engine_process(const engine_process &) = delete;
  engine_process &operator=(const engine_process &) = delete;
  engine_process(engine_process &&) = delete;
  engine_process &operator=(engine_process &&) = delete;
  ~engine_process();

  // "http://127.0.0.1:PORT"
  [[nodiscard]] const std::string &url() const noexcept { return m_url; }
  // Every request received so far, oldest first: method, path, query, params (the query decoded),
  // origin, authorization, requestHeaders (of a preflight).
  [[nodiscard]] nlohmann::json requests() const { return ask("requests"); }
  [[nodiscard]] int event_streams() const { return ask("streams").get<int>(); }
  // Sends one "signal" event to every open stream; answers the signal.
  nlohmann::json push_signal() const { return ask("push"); }

private:
  [[nodiscard]] nlohmann::json ask(std::string_view command) const;
  [[nodiscard]] nlohmann::json read_line() const;

  g_object_ptr<GSubprocess> m_child;
  g_object_ptr<GDataInputStream> m_out;
  std::string m_url;
};

} // namespace driver
} // namespace torvane::gtk
