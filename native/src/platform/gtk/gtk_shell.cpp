/*
 * Runs the application on GTK and WebKit. shell_builder::build starts GTK, creates the shell and
 * its shared state, then registers the commands; run opens the configured windows from inside the
 * main loop and returns the exit code. Channel messages go out through the deliver function, which
 * finds the window by label and evaluates a script in it. Embedded files are served on the
 * application's own scheme, and downloads go to the save picker. Callbacks hold raw pointers to
 * the shell and its state, so neither may move once built.
 */
#include "platform/gtk/gtk_shell.hpp"

#include "commands/app_commands.hpp"
#include "events/event_commands.hpp"
#include "platform/gtk/bridge_script.hpp"
#include "platform/gtk/file_chooser.hpp"
#include "platform/gtk/glib_ptr.hpp"
#include "platform/gtk/software_gl.hpp"
#include "platform/gtk/web_window.hpp"
#include "platform/gtk/window_service.hpp"

#include <algorithm>
#include <atomic>
#include <gtk/gtk.h>
#include <map>
#include <webkit2/webkit2.h>

namespace torvane::gtk {

// The member order matters. commands is built from context, so context comes first; destruction
// runs backwards, so self goes first and the weak references in download handlers expire before
// the other members are gone.
struct shell::impl {
  app_context context;
  router commands;
  event_hub events;
  channel_port channels;
  registration setup;
  gtk::save_picker save_picker = native_save;
  std::vector<std::string> page_scripts;
  g_object_ptr<WebKitWebContext> web_context;
  gulong download_handler = 0;
  std::map<std::string, std::unique_ptr<web_window>, std::less<>> windows;
  int exit_code = 0;
  bool restart = false;
  bool running = false;
  // Owns nothing: a download's handler stays connected after this state is gone, so it holds
  // the state only weakly through this.
  std::shared_ptr<impl> self{this, [](impl * /*unowned*/) {}};

  impl(app_context ctx, const deliver_fn &deliver)
      : context{std::move(ctx)}, commands{context.default_capability}, channels{&shell::post,
                                                                                deliver} {}
  impl(const impl &) = delete;
  impl &operator=(const impl &) = delete;
  impl(impl &&) = delete;
  impl &operator=(impl &&) = delete;
  // Views may keep the context alive after this state is gone; its handler must not outlive it.
  ~impl() {
    if (web_context && download_handler != 0) {
      g_signal_handler_disconnect(web_context.get(), download_handler);
    }
  }
};

namespace {

// Serves the embedded files: exact keys only, anything else is a plain 404.
void serve_asset(WebKitURISchemeRequest *request, gpointer data) {
  const auto &assets = static_cast<const shell::impl *>(data)->context.assets;
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  const char *path = webkit_uri_scheme_request_get_path(request);
  // Another host on the same scheme gets the same 404 as an unknown file.
  const bool own_host = origin_of(uri) == std::string{app_scheme} + "://localhost";
  auto file = own_host && path != nullptr ? assets.load(path)
                                          : result<served_file>{error{errc::not_found, {}}};

  g_object_ptr<GInputStream> stream;
  gint64 length = 0;
  if (file) {
    // Moving the bytes to the heap avoids a copy and gives GLib memory that stays put after this
    // function returns, while the stream may still be read.
    auto holder = std::make_unique<std::vector<std::uint8_t>>(std::move(file.value().bytes));
    const auto size = holder->size();
    const auto *const bytes_data = holder->data();
    length = static_cast<gint64>(size);
    // The bytes stay with their vector; GLib hands the vector back when the stream is done.
    const g_bytes_ptr raw{g_bytes_new_with_free_func(
        bytes_data, size,
        [](gpointer p) {
          const std::unique_ptr<std::vector<std::uint8_t>> done{
              static_cast<std::vector<std::uint8_t> *>(p)};
        },
        holder.release())};
    stream.reset(g_memory_input_stream_new_from_bytes(raw.get()));
  } else {
    stream.reset(g_memory_input_stream_new());
  }
  const g_object_ptr<WebKitURISchemeResponse> response{
      webkit_uri_scheme_response_new(stream.get(), length)};
  if (file) {
    // Only bytes was moved out of the file above, so content_type is still intact.
    const std::string type{file.value().content_type};
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    // Also as a header, so the page's fetch sees the type as it would from a server.
    SoupMessageHeaders *const headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes ownership
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  } else {
    webkit_uri_scheme_response_set_content_type(response.get(), "text/plain");
    webkit_uri_scheme_response_set_status(response.get(), 404, "Not Found");
  }
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// A download (a page's <a download> of a Blob, say) asks where to save, as a browser does.
gboolean on_decide_destination(WebKitDownload *download, const gchar *suggested, gpointer data) {
  const auto held_state = static_cast<const std::weak_ptr<shell::impl> *>(data)->lock();
  if (!held_state) {
    // Nobody is left to ask where to save; WebKit's own answer would save unasked.
    webkit_download_cancel(download);
    return TRUE;
  }
  auto &state = *held_state;
  WebKitWebView *const view = webkit_download_get_web_view(download);
  web_window *parent = nullptr;
  // A download that matches no window leaves parent null, and the picker is then asked without
  // one.
  for (const auto &[label, window] : state.windows) {
    if (window->view() == view) {
      parent = window.get();
      break;
    }
  }
  file_dialog_options options;
  options.default_path = suggested != nullptr && *suggested != '\0' ? suggested : "download";
  // The picker may answer after this handler has returned, so a reference of our own keeps the
  // download alive until the callback is destroyed.
  const std::shared_ptr<WebKitDownload> held{WEBKIT_DOWNLOAD(g_object_ref(download)),
                                             g_object_unref};
  state.save_picker(parent, options, [held](std::optional<std::string> path) {
    if (!path) {
      webkit_download_cancel(held.get());
      return;
    }
    // The chooser has already asked about replacing an existing file.
    webkit_download_set_allow_overwrite(held.get(), TRUE);
    const g_string_ptr uri{g_filename_to_uri(path->c_str(), nullptr, nullptr)};
    webkit_download_set_destination(held.get(), uri ? uri.get() : path->c_str());
  });
  // TRUE tells WebKit that the destination is handled here, although the answer may come later.
  return TRUE;
}

void on_download_started(WebKitWebContext * /*context*/, WebKitDownload *download, gpointer data) {
  using state_ref = std::weak_ptr<shell::impl>;
  // Each download gets its own weak reference, freed with the signal closure. A raw pointer would
  // dangle if the shell went away while a download was still running.
  auto owned = std::make_unique<state_ref>(static_cast<shell::impl *>(data)->self);
  g_signal_connect_data(
      download, "decide-destination", G_CALLBACK(on_decide_destination), owned.release(),
      [](gpointer p, GClosure * /*closure*/) {
        const std::unique_ptr<state_ref> done{static_cast<state_ref *>(p)};
      },
      G_CONNECT_DEFAULT);
}

// WebKit is handed the address of state for its callbacks, so state must already be in its final
// place.
g_object_ptr<WebKitWebContext> make_web_context(shell::impl &state) {
  const auto &context = state.context;
  // One persistent store for every window, so both windows share local storage between runs.
  const g_string_ptr data_dir{
      g_build_filename(g_get_user_data_dir(), context.app.identifier.c_str(), nullptr)};
  const g_string_ptr cache_dir{
      g_build_filename(g_get_user_cache_dir(), context.app.identifier.c_str(), nullptr)};
  const g_object_ptr<WebKitWebsiteDataManager> data{webkit_website_data_manager_new(
      "base-data-directory", data_dir.get(), "base-cache-directory", cache_dir.get(), nullptr)};
  g_object_ptr<WebKitWebContext> web{webkit_web_context_new_with_website_data_manager(data.get())};

  const std::string scheme{app_scheme};
  webkit_web_context_register_uri_scheme(web.get(), scheme.c_str(), serve_asset, &state, nullptr);
  // Secure and CORS-enabled: pages on the scheme are a secure context that may fetch, stream
  // events from and open sockets to an engine on the loopback address.
  state.download_handler =
      g_signal_connect(web.get(), "download-started", G_CALLBACK(on_download_started), &state);
  auto *const security = webkit_web_context_get_security_manager(web.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  return web;
}

} // namespace

shell_builder &shell_builder::service(registration add) {
  m_services.push_back(std::move(add));
  return *this;
}

shell_builder &shell_builder::setup(registration hook) {
  m_setup = std::move(hook);
  return *this;
}

shell_builder &shell_builder::save_picker(gtk::save_picker picker) {
  m_save_picker = std::move(picker);
  return *this;
}

shell_builder &shell_builder::command_handler(std::function<void(router &)> add) {
  m_commands = std::move(add);
  return *this;
}

// Needs an rvalue because it moves the hook and the picker out of the builder. A display that
// cannot be opened is returned as an error before any shell exists.
result<std::unique_ptr<shell>> shell_builder::build(app_context context) && {
  // Before GTK and WebKit start: the web processes inherit it.
  tune_for_software_gl();
  if (gtk_init_check(nullptr, nullptr) == FALSE) {
    return error{errc::failed, "failed to initialize GTK: cannot open display"};
  }
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  g_set_application_name(context.app.product_name.c_str());

  // Made before its state because deliver has to capture the shell's address, which stays the same
  // when the unique_ptr is returned.
  auto built = std::make_unique<shell>(shell::passkey{});
  auto *const self = built.get();
  const deliver_fn deliver = [self](const std::string &label, std::uint64_t channel,
                                    std::uint64_t index, const nlohmann::json &message) {
    // Looked up for each message, so one sent to a window that has closed is dropped. The replace
    // handler turns invalid UTF-8 into U+FFFD, where the default would throw.
    if (const auto *const window = self->find_window(label)) {
      window->evaluate(deliver_script(
          channel, index, message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
    }
  };
  built->m_impl = std::make_unique<shell::impl>(std::move(context), deliver);
  built->m_impl->web_context = make_web_context(*built->m_impl);
  built->m_impl->setup = std::move(m_setup);
  if (m_save_picker) {
    built->m_impl->save_picker = std::move(m_save_picker);
  }
  auto &state = *built->m_impl;
  add_app_commands(state.commands, state.context.app,
                   "WebKitGTK " + std::to_string(webkit_get_major_version()) + "." +
                       std::to_string(webkit_get_minor_version()) + "." +
                       std::to_string(webkit_get_micro_version()));
  add_event_commands(state.commands, state.events, state.channels);
  add_window_commands(*built);
  // Services run after the built-in commands are registered and before run opens the configured
  // windows, so page scripts added here are listed by then.
  for (const auto &add : m_services) {
    add(*built);
  }
  if (m_commands) {
    m_commands(built->m_impl->commands);
  }
  return built;
}

shell::shell(passkey /*unused*/) {}

shell::~shell() {
  if (m_impl) {
    // Windows go while m_impl is still set, so anything they ask of the shell during teardown
    // still finds its state.
    m_impl->windows.clear();
  }
}

const app_context &shell::context() const noexcept { return m_impl->context; }
router &shell::commands() noexcept { return m_impl->commands; }
event_hub &shell::events() noexcept { return m_impl->events; }
const channel_port &shell::channels() const noexcept { return m_impl->channels; }

namespace {
// Posted tasks not yet run, from every thread.
std::atomic<std::size_t> g_waiting{0};
} // namespace

void shell::post(task fn) {
  auto owned = std::make_unique<task>(std::move(fn));
  // Counted before the source is queued: the main loop could otherwise run the task first and take
  // the unsigned count below zero.
  g_waiting.fetch_add(1);
  // Sources of equal priority run in the order they were added, which keeps posted tasks in
  // sequence. The task runs on the main loop's thread, whichever thread posted it.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        // Counted down before the task runs, so a run_in_order call inside the last waiting task
        // sees zero and runs directly.
        g_waiting.fetch_sub(1);
        (*static_cast<task *>(p))();
        return G_SOURCE_REMOVE;
      },
      owned.release(),
      [](gpointer p) { const std::unique_ptr<task> done{static_cast<task *>(p)}; });
}

// Keeps fn behind what is already posted: with one task waiting, fn is queued and runs second;
// with none, it runs on the calling thread before this returns.
void shell::run_in_order(task fn) {
  // A trip through the queue costs a turn of the main loop, which a page waiting on the answer
  // feels on every call.
  if (g_waiting.load() == 0) {
    fn();
    return;
  }
  post(std::move(fn));
}

void shell::add_page_script(std::string source) {
  m_impl->page_scripts.push_back(std::move(source));
}

const std::vector<std::string> &shell::page_scripts() const noexcept {
  return m_impl->page_scripts;
}

void shell::pick_save_path(web_window *parent, const file_dialog_options &options,
                           save_answer answer) const {
  m_impl->save_picker(parent, options, std::move(answer));
}

web_window *shell::find_window(std::string_view label) const {
  const auto found = m_impl->windows.find(label);
  return found == m_impl->windows.end() ? nullptr : found->second.get();
}

std::vector<web_window *> shell::windows() const {
  std::vector<web_window *> all;
  for (const auto &[label, window] : m_impl->windows) {
    all.push_back(window.get());
  }
  return all;
}

result<web_window *> shell::open_window(const window_config &config) {
  if (config.label.empty()) {
    return error{errc::bad_argument, "a window needs a label"};
  }
  if (find_window(config.label) != nullptr) {
    return error{errc::failed, "a window with the label \"" + config.label + "\" already exists"};
  }
  // The window joins the map only after its constructor has finished, so find_window does not see
  // it before that.
  auto window = std::make_unique<web_window>(*this, config, m_impl->web_context.get());
  auto *const raw = window.get();
  m_impl->windows.emplace(config.label, std::move(window));
  // The map owns the window; this pointer is valid until window_closed erases the entry or the
  // shell is destroyed.
  return raw;
}

void shell::window_closed(const std::string &label) {
  // Listeners go first, so later emits do not try to send to a window that is gone.
  m_impl->events.forget_window(label);
  m_impl->windows.erase(label);
  // With the last window gone the application ends, as a desktop user expects.
  if (m_impl->windows.empty() && m_impl->running) {
    gtk_main_quit();
  }
}

int shell::run() {
  // Queued so that windows open once the main loop is running. A window that fails is reported and
  // the others still open; the setup hook runs last and can find them.
  post([this] {
    for (const auto &config : m_impl->context.windows) {
      if (auto opened = open_window(config); !opened) {
        g_printerr("cannot open window %s: %s\n", config.label.c_str(),
                   opened.err().message.c_str());
      }
    }
    if (m_impl->setup) {
      m_impl->setup(*this);
    }
  });
  // Set before gtk_main so that a close or exit from inside the loop, even from the first task,
  // can quit it.
  m_impl->running = true;
  gtk_main();
  m_impl->running = false;
  return m_impl->exit_code;
}

// The code is stored first because run returns it after the loop ends. gtk_main_quit is called
// only while run is in its loop.
void shell::exit(int code) {
  m_impl->exit_code = code;
  if (m_impl->running) {
    gtk_main_quit();
  }
}

// Only sets the flag and ends the loop; the caller of run checks restart_requested and starts the
// program again.
void shell::restart() {
  m_impl->restart = true;
  exit(0);
}

bool shell::restart_requested() const noexcept { return m_impl->restart; }

} // namespace torvane::gtk
