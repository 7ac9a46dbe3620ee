// Start-up, memory and bridge figures of the shell, beside a bare WebKitGTK window (the floor).
//   shell_bench             runs each case 10 times in fresh processes and prints the figures
//   shell_bench app|bare    one run: prints "loaded <realtime ns>", resident memory by process
//                           then and once settled, and (app) "bridge ..."
// The app case starts exactly as the program does (configuration thread, shell build, window
// "main" with the embedded page); it only adds the report once the page has loaded.
#include "commands/write_text_file.hpp"
#include "platform/gtk/dialog_service.hpp"
#include "platform/gtk/gtk_shell.hpp"
#include "platform/gtk/process_service.hpp"
#include "platform/gtk/web_window.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <pthread.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs itself again as child processes and turns their output into figures. With no known mode,
// measure alternates the bare and app cases through run_child, which hands each child a pipe as
// its stdout and reads tagged lines back. In a child, a finished page load triggers report_loaded,
// then timed message loops whose native handlers push timestamps into the globals, and print_ms
// writes the gaps. The tags and field order printed by the child must match what run_child parses.
// Start-up is a child's timestamp minus one taken by the parent, so both use the same wall clock.
extern char **environ;

namespace {

using namespace torvane;

constexpr int runs = 10;
// Calls that end up in the figures. The page scripts issue 1051, this number plus warm_up_calls,
// and print_ms leaves the extra ones out.
constexpr int bridge_calls = 1000;

// Uses the realtime clock because the value is compared across processes: the parent notes the
// spawn time, the child the load time. A clock adjustment between the two would show up in the
// start-up figure.
long long now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

// Returns 0 when the process has already gone or has no such line, so a process that exits during
// the scan adds nothing to the sum.
long status_kb(int pid, const std::string &field) {
  std::ifstream in{"/proc/" + std::to_string(pid) + "/status"};
  std::string line;
  while (std::getline(in, line)) {
    // The colon keeps a field from matching a longer name that begins the same way. For "VmRSS:
    // 20480 kB", stol skips the blanks, reads 20480 and stops at the unit.
    if (line.starts_with(field + ":")) {
      return std::stol(line.substr(field.size() + 1));
    }
  }
  return 0;
}

int parent_of(int pid) {
  std::ifstream in{"/proc/" + std::to_string(pid) + "/stat"};
  std::string stat;
  std::getline(in, stat);
  // The command name sits in parentheses and may itself hold spaces or a ")", so the fields are
  // counted from the last one. From "42 (a) b) S 7 ..." the remaining text is "S 7 ...", which
  // gives parent 7.
  const auto close = stat.rfind(')');
  if (close == std::string::npos) {
    // No process has the id -1, so an entry that vanished between readdir and this read is never
    // taken for a child in tree_rss_kb.
    return -1;
  }
  std::istringstream rest{stat.substr(close + 2)};
  char state = 0;
  int ppid = -1;
  rest >> state >> ppid;
  return ppid;
}

// Resident memory of this process and every process below it (the web and network processes),
// by role.
struct memory {
  long program = 0;
  long web = 0;
  long network = 0;
  long other = 0;
  // In kB. Resident pages shared between processes count once in each of them, so the sum can
  // exceed the physical memory in use.
  [[nodiscard]] long total() const { return program + web + network + other; }
};

memory tree_rss_kb() {
  // The parent links are gathered first and the tree is built from that one list, so /proc is
  // walked once rather than once per generation.
  std::vector<std::pair<int, int>> procs; // pid, ppid
  if (DIR *const dir = opendir("/proc")) {
    while (const dirent *const entry = readdir(dir)) {
      // Names such as "self" or "meminfo" make atoi return 0 and are skipped.
      const int pid = std::atoi(entry->d_name);
      if (pid > 0) {
        procs.emplace_back(pid, parent_of(pid));
      }
    }
    closedir(dir);
  }
  std::vector<int> tree{getpid()};
  // The list grows while it is walked, so children of children are found too. It is indexed
  // instead of iterated because push_back may move the elements.
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (const auto &[pid, ppid] : procs) {
      if (ppid == tree[i]) {
        tree.push_back(pid);
      }
    }
  }
  memory total;
  for (const int pid : tree) {
    std::ifstream comm{"/proc/" + std::to_string(pid) + "/comm"};
    std::string name;
    // The kernel cuts this name to 15 characters, which is why the prefixes compared below end in
    // mid-word. A process with another name counts as "other".
    std::getline(comm, name);
    const long kb = status_kb(pid, "VmRSS");
    (pid == getpid()                       ? total.program
     : name.starts_with("WebKitWebProces") ? total.web
     : name.starts_with("WebKitNetworkPr") ? total.network
                                           : total.other) += kb;
  }
  return total;
}

void print_memory(const char *tag) {
  const auto m = tree_rss_kb();
  // run_child reads the four numbers back in this order.
  std::printf("%s %ld %ld %ld %ld\n", tag, m.program, m.web, m.network, m.other);
  std::fflush(stdout);
}

// Both sides are measured again this long after load, once the page has drawn what it shows
// without an engine and gone quiet.
constexpr guint settle_ms = 2000;

void report_loaded() {
  // Taken before the half-second pause, so the pause is not part of the start-up time.
  const auto at = now_ns();
  // Let the web process settle before reading memory.
  g_usleep(500'000);
  // Handles whatever queued up during the sleep, without blocking, until nothing is ready. Other
  // main-loop callbacks can therefore run inside this call, before "loaded" is printed.
  while (g_main_context_iteration(nullptr, FALSE) != FALSE) {
  }
  std::printf("loaded %lld\n", at);
  print_memory("memory");
}

// Gap i needs arrival i - 1, so with 1051 arrivals the gaps 51 to 1050 remain: exactly 1000
// values.
constexpr int warm_up_calls = 51;

// Prints to[i] - from[i - offset] on one line. Offset 1 with the same list twice gives the time
// between successive arrivals; offset 0 with two lists pairs entries of the same call. The offset
// must not exceed warm_up_calls, or the first index would wrap around. Lists shorter than expected
// give fewer values, down to the bare tag.
void print_ms(const char *tag, const std::vector<long long> &from, const std::vector<long long> &to,
              std::size_t offset) {
  std::printf("%s", tag);
  for (std::size_t i = warm_up_calls; i < to.size() && i - offset < from.size(); ++i) {
    // Nanoseconds become milliseconds with four decimals: 1234567 is printed as 1.2346.
    std::printf(" %.4f", static_cast<double>(to[i] - from[i - offset]) / 1e6);
  }
  std::printf("\n");
}

// The floor of a bridge round trip: the bare window's page posts the same number of messages,
// each awaiting its answer, to a handler that answers at once with a fixed envelope. What the
// workbench's trip costs beyond this is ours (permission check, parsing, command, envelope).
std::vector<long long> g_floor_arrivals;

// The message is serialised once, ahead of the loop, while parsing the answer is part of each
// trip. COUNT is filled in before the script is run.
constexpr const char *floor_script = R"js(
  const h = window.webkit.messageHandlers.floor;
  const message = JSON.stringify({ service: "app", command: "version", args: {} });
  for (let i = 0; i < COUNT; i++) JSON.parse(await h.postMessage(message));
  return 0;
)js";

gboolean on_floor_message(WebKitUserContentManager * /*manager*/, JSCValue *value,
                          WebKitScriptMessageReply *reply, gpointer /*data*/) {
  // Stamped before the answer is built, so the work done here falls inside the gap to the next
  // arrival.
  g_floor_arrivals.push_back(now_ns());
  JSCValue *const answer =
      jsc_value_new_string(jsc_value_get_context(value), R"({"ok":true,"value":"0.0.0"})");
  webkit_script_message_reply_return_value(reply, answer);
  // The reply call does not take over this reference, so it is dropped here; otherwise each
  // message would leak a value.
  g_object_unref(answer);
  return TRUE;
}

int run_bare() {
  // gtk_init_check returns when there is no display, where gtk_init would end the process itself.
  if (gtk_init_check(nullptr, nullptr) == FALSE) {
    return 101;
  }
  GtkWidget *const window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
  GtkWidget *const view = webkit_web_view_new();
  WebKitUserContentManager *const content =
      webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view));
  // The name has to agree in three places: here, in the signal detail below and in the script's
  // messageHandlers.floor.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "floor", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::floor",
                   G_CALLBACK(on_floor_message), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(
      view, "load-changed", G_CALLBACK(+[](WebKitWebView *page, WebKitLoadEvent event) {
        if (event == WEBKIT_LOAD_FINISHED) {
          report_loaded();
          // As long as the app's first bridge pass and its wait take, about.
          g_timeout_add(
              settle_ms + 500,
              [](gpointer data) -> gboolean {
                print_memory("settled-memory");
                std::string script = floor_script;
                // Replaces the five letters of COUNT with 1051. Only the first occurrence is
                // replaced, so the script may use it once.
                script.replace(script.find("COUNT"), 5,
                               std::to_string(bridge_calls + warm_up_calls));
                webkit_web_view_call_async_javascript_function(
                    WEBKIT_WEB_VIEW(data), script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                    [](GObject *, GAsyncResult *, gpointer) {
                      // This callback runs when the script's promise has settled, so the arrivals
                      // are complete. It does not look at the result: a script that stopped early
                      // still ends the main loop, with fewer values printed.
                      print_ms("floor", g_floor_arrivals, g_floor_arrivals, 1);
                      std::fflush(stdout);
                      gtk_main_quit();
                    },
                    nullptr);
                return G_SOURCE_REMOVE;
              },
              page);
        }
      }),
      nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

// The page awaits each call before the next, so the gap between two arrivals at the native side
// is one whole round trip (page -> permission check -> command -> reply -> page). Timed natively
// because the page's clock is coarsened to whole milliseconds. Each run measures twice: right
// after load, while the page is still starting up, and again once it has settled.
struct bridge_pass {
  // Entry i of both lists belongs to the same call, which lets print_ms subtract them with offset
  // 0.
  std::vector<long long> arrivals;
  std::vector<long long> replied; // when the command had handed its reply to WebKit
};
std::array<bridge_pass, 2> g_passes;
// Index of the pass being recorded, read by the version command and by measure_bridge. It may
// advance only once a pass's script has finished, or arrivals would land in the wrong list.
std::size_t g_pass = 0;

constexpr const char *round_trip_script = R"js(
  const b = window.__TORVANE__;
  for (let i = 0; i < COUNT; i++) await b.invoke("app", "version", {});
  return 0;
)js";

// Runs one pass and, from its completion callback, schedules the next. The window must outlive
// both passes, as its pointer travels through the callbacks.
void measure_bridge(gtk::web_window *window) {
  if (g_pass == 1) {
    // Read before the second pass sends its calls, so that pass's traffic does not affect the
    // settled figure.
    print_memory("settled-memory");
  }
  std::string script = round_trip_script;
  script.replace(script.find("COUNT"), 5, std::to_string(bridge_calls + warm_up_calls));
  webkit_web_view_call_async_javascript_function(
      window->view(), script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject * /*view*/, GAsyncResult * /*res*/, gpointer data) {
        // Every round trip, so the parent can take percentiles over all runs together.
        const auto &pass = g_passes.at(g_pass);
        const char *const tags[2][2] = {{"bridge", "native"}, {"settled", "settled-native"}};
        print_ms(tags[g_pass][0], pass.arrivals, pass.arrivals, 1);
        print_ms(tags[g_pass][1], pass.arrivals, pass.replied, 0);
        std::fflush(stdout);
        // After the first pass the index becomes 1 and a second one is scheduled; after the second
        // it becomes 2, the array's size, and the loop ends.
        if (++g_pass == g_passes.size()) {
          gtk_main_quit();
          return;
        }
        g_timeout_add(
            settle_ms,
            [](gpointer w) -> gboolean {
              measure_bridge(static_cast<gtk::web_window *>(w));
              return G_SOURCE_REMOVE;
            },
            data);
      },
      window);
}

// Builds the context on a thread with an 8 MiB stack and waits for it. The job lives on this
// function's stack, which is sound because the join comes before the return; the join also makes
// the thread's write visible here.
app_context context_on_thread() {
  struct job {
    std::optional<app_context> context;
  } j;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8UL * 1024 * 1024);
  pthread_t thread{};
  pthread_create(
      &thread, &attr,
      [](void *data) -> void * {
        static_cast<job *>(data)->context = generated_context(asset_table{embedded_files()});
        return nullptr;
      },
      &j);
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
  return std::move(*j.context);
}

int run_app() {
  gtk::shell_builder builder;
  builder.service(gtk::process_service())
      .service(gtk::dialog_service())
      .setup([](gtk::shell &app) {
        auto *const main = app.find_window("main");
        // Connected during setup, before app.run() is entered. The report comes first and the
        // first bridge pass follows directly.
        g_signal_connect(main->view(), "load-changed",
                         G_CALLBACK(+[](WebKitWebView *, WebKitLoadEvent event, gpointer data) {
                           if (event == WEBKIT_LOAD_FINISHED) {
                             report_loaded();
                             measure_bridge(static_cast<gtk::web_window *>(data));
                           }
                         }),
                         main);
      })
      .command_handler(add_own_commands);
  auto built = std::move(builder).build(context_on_thread());
  if (!built) {
    return 101;
  }
  auto &app = *built.value();
  // The first stamp marks the arrival, the second the moment after the reply was handed over, so
  // their difference covers reading the version, building the JSON and replying. The captured
  // reference stays valid because `built` lives until run() returns.
  app.commands().add("app", "version", [&app](const invocation &inv) {
    auto &pass = g_passes.at(g_pass);
    pass.arrivals.push_back(now_ns());
    inv.reply(nlohmann::json(app.context().app.version));
    pass.replied.push_back(now_ns());
  });
  return app.run();
}

struct sample {
  // Fields stay zero or empty when the child printed no line for them.
  double startup_ms = 0;
  memory loaded;
  memory settled;
  // One value per round trip: right after load, its native share, and after the page settled.
  std::vector<double> bridge_ms;
  std::vector<double> native_ms;
  std::vector<double> settled_ms;
  std::vector<double> settled_native_ms;
  std::vector<double> floor_ms; // the bare window's
};

sample run_child(const char *self, const char *mode, const std::string &data_home) {
  int out[2];
  if (pipe(out) != 0) {
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stdout becomes the write end of the pipe; it has no use for the read end, so that
  // is closed.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> env_store{"XDG_DATA_HOME=" + data_home + "/data",
                                     "XDG_CACHE_HOME=" + data_home + "/cache"};
  std::vector<char *> env;
  for (char **e = environ; *e != nullptr; ++e) {
    // The inherited values are left out first, so each variable appears once and the child uses
    // the folders under data_home.
    if (!std::string_view{*e}.starts_with("XDG_DATA_HOME=") &&
        !std::string_view{*e}.starts_with("XDG_CACHE_HOME=")) {
      env.push_back(*e);
    }
  }
  // These pointers reach into env_store, which must not change or go away before the spawn.
  for (auto &e : env_store) {
    env.push_back(e.data());
  }
  env.push_back(nullptr);
  std::string arg0{self};
  std::string arg1{mode};
  char *const argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  // Taken just before the spawn, so creating and loading the process counts as start-up.
  const auto started = now_ns();
  posix_spawn(&pid, self, &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  // While the parent still held a write end, read() would never report the end of the output and
  // the loop below would hang.
  close(out[1]);
  std::string text;
  std::array<char, 512> buffer{};
  ssize_t n = 0;
  // The pipe is drained before waitpid, since a child blocked on a full pipe would never exit.
  while ((n = read(out[0], buffer.data(), buffer.size())) > 0) {
    text.append(buffer.data(), static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);

  sample s;
  std::istringstream lines{text};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words{line};
    std::string tag;
    words >> tag;
    if (tag == "loaded") {
      long long at = 0;
      words >> at;
      // A child loaded 412500000 ns after the spawn gives 412.5 ms.
      s.startup_ms = static_cast<double>(at - started) / 1e6;
    } else if (tag == "memory" || tag == "settled-memory") {
      auto &m = tag == "memory" ? s.loaded : s.settled;
      words >> m.program >> m.web >> m.network >> m.other;
    } else {
      std::vector<double> *const into = tag == "bridge"           ? &s.bridge_ms
                                        : tag == "native"         ? &s.native_ms
                                        : tag == "settled"        ? &s.settled_ms
                                        : tag == "settled-native" ? &s.settled_native_ms
                                        : tag == "floor"          ? &s.floor_ms
                                                                  : nullptr;
      // Lines with an unknown tag are skipped, so other text on the child's stdout does no harm as
      // long as it does not begin with one of these tags.
      for (double gap = 0; into != nullptr && words >> gap;) {
        into->push_back(gap);
      }
    }
  }
  return s;
}

// The value below which `share` of the sorted values lie.
double percentile(const std::vector<double> &sorted, double share) {
  if (sorted.empty()) {
    return 0;
  }
  // Rounds down to an index: half of 10 values gives index 5, the sixth. A share of 1 would give
  // 10, one past the end, hence the clamp below. The input must already be sorted.
  const auto at = static_cast<std::size_t>(share * static_cast<double>(sorted.size()));
  return sorted[std::min(at, sorted.size() - 1)];
}

// Takes a copy, so the caller's list keeps its order. For an even count this is the upper of the
// two middle values, not their mean.
double median(std::vector<double> v) {
  std::ranges::sort(v);
  return percentile(v, 0.5);
}

// Medians over runs, each part on its own.
struct memory_runs {
  std::vector<double> total, program, web, network;
  void add(const memory &m) {
    // The total includes the "other" processes, which describe() does not list. The printed parts
    // therefore need not add up to it, nor would separate medians in general.
    total.push_back(static_cast<double>(m.total()));
    program.push_back(static_cast<double>(m.program));
    web.push_back(static_cast<double>(m.web));
    network.push_back(static_cast<double>(m.network));
  }
  [[nodiscard]] std::string describe() const {
    std::array<char, 160> text{};
    // The samples are in kB, so dividing by 1024 gives MiB: 153600 is shown as 150.0.
    std::snprintf(text.data(), text.size(), "%.1f MiB (program %.1f, web %.1f, network %.1f)",
                  median(total) / 1024, median(program) / 1024, median(web) / 1024,
                  median(network) / 1024);
    return text.data();
  }
};

int measure(const char *self) {
  // mkdtemp writes the final name into this array, so it cannot be a string constant. All the
  // children share the folder, so later runs find the data and caches of earlier ones.
  char home_template[] = "/tmp/torvane-bench-XXXXXX";
  const char *const home = mkdtemp(home_template);
  if (home == nullptr) {
    return 1;
  }
  std::vector<double> app_ms;
  std::vector<double> bare_ms;
  memory_runs app_loaded;
  memory_runs bare_loaded;
  memory_runs app_settled;
  memory_runs bare_settled;
  std::vector<double> bridge;
  std::vector<double> native;
  std::vector<double> settled;
  std::vector<double> settled_native;
  std::vector<double> floor;
  // Interleaved so both cases see the same machine state; the first run of each warms caches.
  for (int i = 0; i <= runs; ++i) {
    const auto bare = run_child(self, "bare", home);
    const auto app = run_child(self, "app", home);
    // The loop makes 11 rounds; dropping round 0 leaves the 10 that the printed text speaks of.
    if (i == 0) {
      continue;
    }
    bare_ms.push_back(bare.startup_ms);
    app_ms.push_back(app.startup_ms);
    bare_loaded.add(bare.loaded);
    app_loaded.add(app.loaded);
    bare_settled.add(bare.settled);
    app_settled.add(app.settled);
    // Trips of all runs go into one list, up to 10000 values, so that p99.9 has about ten slower
    // trips behind it; a single run would offer one.
    bridge.insert(bridge.end(), app.bridge_ms.begin(), app.bridge_ms.end());
    native.insert(native.end(), app.native_ms.begin(), app.native_ms.end());
    settled.insert(settled.end(), app.settled_ms.begin(), app.settled_ms.end());
    settled_native.insert(settled_native.end(), app.settled_native_ms.begin(),
                          app.settled_native_ms.end());
    floor.insert(floor.end(), bare.floor_ms.begin(), bare.floor_ms.end());
  }
  const auto app_start = median(app_ms);
  const auto bare_start = median(bare_ms);
  std::printf("start-up to page load (median of %d): workbench %.0f ms, bare WebKitGTK window "
              "%.0f ms (%.2fx the floor)\n",
              runs, app_start, bare_start, bare_start > 0 ? app_start / bare_start : 0.0);
  const auto print_memory_runs = [](const char *when, const memory_runs &app,
                                    const memory_runs &bare) {
    // Without bare samples the median is 0, and the ratio is shown as 0.00 instead of dividing by
    // zero.
    const auto ratio = median(bare.total) > 0 ? median(app.total) / median(bare.total) : 0.0;
    std::printf("resident memory %s, program + web processes: workbench %s, bare window %s "
                "(%.2fx)\n",
                when, app.describe().c_str(), bare.describe().c_str(), ratio);
  };
  print_memory_runs("after load", app_loaded, bare_loaded);
  print_memory_runs("once the page has settled", app_settled, bare_settled);
  // Both lists come by value because they are sorted here; percentile and back() rely on that
  // order.
  const auto print_trips = [](const char *when, std::vector<double> trips,
                              std::vector<double> handler) {
    std::ranges::sort(trips);
    std::ranges::sort(handler);
    std::printf("bridge round trip %s (%d invoke calls in each of %d runs): median %.3f ms, p99 "
                "%.3f ms, p99.9 %.3f ms, slowest %.3f ms; in the native handler: median %.3f ms, "
                "p99 %.3f ms, p99.9 %.3f ms\n",
                when, bridge_calls, runs, percentile(trips, 0.5), percentile(trips, 0.99),
                percentile(trips, 0.999), trips.empty() ? 0.0 : trips.back(),
                percentile(handler, 0.5), percentile(handler, 0.99), percentile(handler, 0.999));
  };
  print_trips("right after load", bridge, native);
  print_trips("once the page has settled", settled, settled_native);
  std::ranges::sort(floor);
  std::printf("message round trip of a bare WebKitGTK window, answered at once (the floor; %d "
              "calls in each of %d runs): median %.3f ms, p99 %.3f ms, p99.9 %.3f ms\n",
              bridge_calls, runs, percentile(floor, 0.5), percentile(floor, 0.99),
              percentile(floor, 0.999));
  const std::string cleanup = std::string{"rm -rf "} + home;
  // The exit code reports whether the folder could be removed; the figures have been printed by
  // then.
  return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  // Anything other than "app" or "bare", a mistyped mode included, starts the full measurement.
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "app") {
    return run_app();
  }
  if (mode == "bare") {
    return run_bare();
  }
  char self[4096] = {};
  // The link gives the program's full path, needed because posix_spawn does not search PATH as a
  // shell does. readlink adds no terminator, so one byte of the zeroed buffer is held back for it.
  const auto len = readlink("/proc/self/exe", self, sizeof self - 1);
  if (len <= 0) {
    return 1;
  }
  return measure(self);
}
