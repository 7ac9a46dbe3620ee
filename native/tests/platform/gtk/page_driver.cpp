/*
 * Lets test code wait for asynchronous web view work by turning the default GLib main context
 * itself. A page script is sent with a callback that fills a shared state, and the caller spins
 * the loop until that state is done. The engine side works by blocking pipes instead: a command
 * goes down the child's stdin and one JSON line comes back from its stdout, with the main loop
 * standing still meanwhile.
 */
#include "platform/gtk/page_driver.hpp"

#include "platform/gtk/web_window.hpp"

#include <stdexcept>

namespace torvane::gtk::driver {

using nlohmann::json;

bool spin_until(const std::function<bool()> &done, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the clock, so one that already holds succeeds even with a zero
  // limit, and a slow condition can overrun the limit.
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) {
      return false;
    }
    // FALSE means nothing was ready to dispatch; the one-millisecond sleep then keeps the wait
    // from using a whole core.
    if (g_main_context_iteration(nullptr, FALSE) == FALSE) {
      g_usleep(1000);
    }
  }
  return true;
}

void spin_for(std::chrono::milliseconds span) {
  const auto until = std::chrono::steady_clock::now() + span;
  spin_until([&] { return std::chrono::steady_clock::now() > until; }, span + 1s);
}

json page_eval(web_window *window, const std::string &body, std::chrono::milliseconds limit) {
  // The inner async function lets the body use return and await. A string rejection passes
  // unchanged while other kinds are marked, so an Error reads "not a string: Error: ...". A body
  // that returns undefined leaves no value key.
  const std::string wrapped =
      "try { return JSON.stringify({ ok: true, value: await (async () => {" + body +
      "})() }); } catch (e) { return JSON.stringify({ ok: false, error: "
      "typeof e === 'string' ? e : 'not a string: ' + e }); }";
  // Shared with the callback, which may still arrive after a time-out has given up on it.
  struct state {
    bool done = false;
    std::string text;
  };
  auto st = std::make_shared<state>();
  auto owned = std::make_unique<std::shared_ptr<state>>(st);
  webkit_web_view_call_async_javascript_function(
      window->view(), wrapped.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject *view, GAsyncResult *res, gpointer data) {
        const std::unique_ptr<std::shared_ptr<state>> held{
            static_cast<std::shared_ptr<state> *>(data)};
        auto &s = **held;
        GError *raw = nullptr;
        JSCValue *const value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), res, &raw);
        const g_error_ptr err{raw};
        if (value != nullptr) {
          const g_object_ptr<JSCValue> held_value{value};
          const g_string_ptr text{jsc_value_to_string(value)};
          s.text = text.get();
        } else {
          // Reached when the wrapper itself could not run, as with a syntax error in the body,
          // which its own try cannot catch.
          s.text =
              json{{"ok", false}, {"error", std::string{"script failed: "} + err->message}}.dump();
        }
        s.done = true;
      },
      owned.release());
  if (!spin_until([&] { return st->done; }, limit)) {
    return json{{"ok", false}, {"error", "timeout"}};
  }
  return json::parse(st->text);
}

bool wait_loaded(web_window *window, std::chrono::milliseconds limit) {
  return spin_until(
      [&] {
        // Not loading is also true of a view that has yet to start, hence the address test.
        return webkit_web_view_get_uri(window->view()) != nullptr &&
               webkit_web_view_is_loading(window->view()) == FALSE;
      },
      limit);
}

result<std::unique_ptr<engine_process>> engine_process::start(const std::filesystem::path &repo) {
  const g_string_ptr node{g_find_program_in_path("node")};
  if (!node) {
    return error{errc::unavailable, "node is not installed"};
  }
  const auto script = repo / "native" / "tests" / "platform" / "gtk" / "engine_child.ts";
  const g_object_ptr<GSubprocessLauncher> launcher{
      g_subprocess_launcher_new(static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE |
                                                              G_SUBPROCESS_FLAGS_STDOUT_PIPE))};
  g_subprocess_launcher_set_cwd(launcher.get(), repo.c_str());
  // One node process with the TypeScript loader, so a signal reaches the engine itself.
  GError *raw = nullptr;
  GSubprocess *const child = g_subprocess_launcher_spawn(
      launcher.get(), &raw, node.get(), "--import", "tsx", script.c_str(), nullptr);
  const g_error_ptr err{raw};
  if (child == nullptr) {
    return error{errc::failed, std::string{"cannot start the fake engine: "} + err->message};
  }
  // The object owns the child from here on, so the early return below also ends the process.
  auto engine = std::make_unique<engine_process>(passkey{});
  engine->m_child.reset(child);
  engine->m_out.reset(g_data_input_stream_new(g_subprocess_get_stdout_pipe(child)));
  const auto hello = engine->read_line();
  if (!hello.contains("url")) {
    return error{errc::failed, "the fake engine did not start: " + hello.dump()};
  }
  engine->m_url = hello["url"].get<std::string>();
  return engine;
}

engine_process::~engine_process() {
  // Waits after the kill, so the child is gone when the destructor returns.
  g_subprocess_force_exit(m_child.get());
  g_subprocess_wait(m_child.get(), nullptr, nullptr);
}

json engine_process::read_line() const {
  gsize length = 0;
  const g_string_ptr line{
      g_data_input_stream_read_line_utf8(m_out.get(), &length, nullptr, nullptr)};
  if (!line) {
    return json{{"error", "the fake engine has ended"}};
  }
  // Parsing without exceptions turns a malformed line into a discarded value, which the contains
  // test in start() then rejects.
  return json::parse(line.get(), nullptr, false);
}

// A command must yield exactly one line, or later answers would be paired with the wrong commands.
json engine_process::ask(std::string_view command) const {
  const std::string line = std::string{command} + "\n";
  if (g_output_stream_write_all(g_subprocess_get_stdin_pipe(m_child.get()), line.data(),
                                line.size(), nullptr, nullptr, nullptr) == FALSE) {
    throw std::runtime_error("the fake engine has ended");
  }
  auto answer = read_line();
  if (answer.is_object() && answer.contains("error")) {
    throw std::runtime_error(answer["error"].get<std::string>());
  }
  return answer;
}

} // namespace torvane::gtk::driver
