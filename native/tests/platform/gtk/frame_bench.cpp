// Time from navigation to the first paint of the main window's frame (sidebar, top bar and the
// Today page as it first paints) in the shell, with the fake engine answering on loopback, beside
// two floors served by the same scheme in the same run: a blank page, and the static copy of the
// same first frame that the browser benchmark writes to dist/frame-copy.html (its markup with the
// same style sheet and fonts, no script). Each load gets a fresh window (and web process); the
// kinds alternate so that a slow moment of the machine weighs on all alike.
#include "commands/write_text_file.hpp"
#include "platform/gtk/dialog_service.hpp"
#include "platform/gtk/gtk_shell.hpp"
#include "platform/gtk/page_driver.hpp"
#include "platform/gtk/process_service.hpp"
#include "platform/gtk/web_window.hpp"

#include <algorithm>
#include <brotli/encode.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace torvane;
using namespace torvane::gtk::driver;
using nlohmann::json;

constexpr int runs = 20;
constexpr int warmup = 2;

// The same background and one glyph, so that the blank page has a contentful paint to time.
constexpr std::string_view blank_page =
    R"(<!doctype html><html lang="zh-CN"><head><meta charset="UTF-8"><title>blank</title></head>)"
    R"(<body style="margin:0;background:#08090d;color:#e9ecf3"><div>·</div></body></html>)";

// At document start of every page: the frame's page signs in to the engine like a returning
// user, and `__shown` settles once the watched element is in the page and painted.
std::string watch_script(const std::string &engine_url) {
  return R"js((() => {
  const frame = location.pathname === "/index.html";
  if (frame) {
    localStorage.setItem("desk.apiBase", )js" +
         json(engine_url).dump() + R"js();
    localStorage.setItem("desk.token", "test-token-admin");
  }
  const selector = location.pathname === "/blank.html" ? "div" : '[data-testid="topbar"]';
  window.__shown = new Promise((done) => {
    const observer = new MutationObserver(() => {
      if (!document.querySelector(selector)) return;
      observer.disconnect();
      // A task queued from the next animation frame runs once that frame is painted.
      requestAnimationFrame(() => setTimeout(() => done(performance.now())));
    });
    observer.observe(document, { childList: true, subtree: true });
  });
})();)js";
}

// Waits for the paint entry rather than the load, which may come first.
constexpr const char *read_times = R"js(
  const shown = await window.__shown;
  let fcp;
  while ((fcp = performance.getEntriesByName("first-contentful-paint")[0]) === undefined) {
    await new Promise((done) => setTimeout(done, 5));
  }
  const mark = (name) => performance.getEntriesByName(name)[0]?.startTime ?? -1;
  const scripts = performance.getEntriesByType("resource")
    .filter((e) => e.name.endsWith(".js") && e.startTime < fcp.startTime);
  return {
    fcp: fcp.startTime, shown, origin: performance.timeOrigin,
    html: performance.getEntriesByType("navigation")[0]?.responseEnd ?? -1,
    scripts: scripts.length ? Math.max(...scripts.map((e) => e.responseEnd)) : -1,
    evaluated: mark("frame:script"), rendered: mark("frame:rendered"),
  };)js";

struct sample {
  double fcp = 0;    // first contentful paint, ms after navigation start
  double shown = 0;  // the watched element is in the page and the next frame has run
  double window = 0; // the same moment, ms after the window was asked for
  // Where the frame's time goes, ms after navigation start; -1 where the page has no such moment.
  double html = 0;      // the document has arrived
  double scripts = 0;   // the last script fetched before the first paint has arrived
  double evaluated = 0; // the modules are evaluated (the page's own mark)
  double rendered = 0;  // the frame is rendered into the document (the page's own mark)
};

std::vector<std::uint8_t> compress(std::string_view text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()));
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                        text.size(), reinterpret_cast<const std::uint8_t *>(text.data()), &size,
                        out.data());
  out.resize(size);
  return out;
}

// The static copy of the first frame, when the browser benchmark has written one.
std::optional<std::string> read_frame_copy() {
  std::ifstream in{std::filesystem::path{TORVANE_REPO_DIR} / "dist" / "frame-copy.html"};
  if (!in) {
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The embedded files plus the floors, each floor a Brotli stream of its own.
class bench_assets {
public:
  explicit bench_assets(const std::optional<std::string> &copy)
      : m_blank{compress(blank_page)}, m_copy{copy ? compress(*copy) : std::vector<std::uint8_t>{}},
        m_blank_stream{m_blank, blank_page.size()}, m_copy_stream{m_copy, copy ? copy->size() : 0} {
    const auto built = embedded_files();
    m_files.assign(built.begin(), built.end());
    m_files.push_back({"/blank.html", &m_blank_stream, 0, blank_page.size()});
    if (copy) {
      m_files.push_back({"/frame-copy.html", &m_copy_stream, 0, copy->size()});
    }
    std::ranges::sort(m_files, {}, &embedded_file::key);
  }
  bench_assets(const bench_assets &) = delete;
  bench_assets &operator=(const bench_assets &) = delete;
  bench_assets(bench_assets &&) = delete;
  bench_assets &operator=(bench_assets &&) = delete;
  ~bench_assets() = default;

  [[nodiscard]] asset_table table() const { return asset_table{m_files}; }

private:
  std::vector<std::uint8_t> m_blank;
  std::vector<std::uint8_t> m_copy;
  embedded_stream m_blank_stream;
  embedded_stream m_copy_stream;
  std::vector<embedded_file> m_files;
};

std::optional<sample> measure(gtk::shell &app, const std::string &url) {
  auto config = app.context().windows.front();
  config.url = url;
  const double asked = static_cast<double>(g_get_real_time()) / 1000.0;
  auto opened = app.open_window(config);
  if (!opened) {
    std::fprintf(stderr, "cannot open %s: %s\n", url.c_str(), opened.err().message.c_str());
    return std::nullopt;
  }
  auto *const window = opened.value();
  // Script sent earlier would run in the empty document that the navigation replaces.
  const auto times = wait_loaded(window) ? page_eval(window, read_times)
                                         : json{{"ok", false}, {"error", "did not load"}};
  gtk_widget_destroy(GTK_WIDGET(window->window()));
  if (!times["ok"].get<bool>()) {
    std::fprintf(stderr, "%s: %s\n", url.c_str(), times.dump().c_str());
    return std::nullopt;
  }
  const auto &v = times["value"];
  const double shown = v["shown"].get<double>();
  return sample{v["fcp"].get<double>(),
                shown,
                v["origin"].get<double>() + shown - asked,
                v["html"].get<double>(),
                v["scripts"].get<double>(),
                v["evaluated"].get<double>(),
                v["rendered"].get<double>()};
}

double quantile(std::vector<double> values, double q) {
  std::ranges::sort(values);
  const auto at = std::min(values.size() - 1, static_cast<std::size_t>(q * values.size()));
  return values[at];
}

std::vector<double> pick(const std::vector<sample> &samples, double sample::*field) {
  std::vector<double> values;
  for (const auto &s : samples) {
    values.push_back(s.*field);
  }
  return values;
}

void print_figure(const char *name, const char *what, const std::vector<double> &values) {
  std::printf("  %-26s %-26s median %6.1f ms  p90 %6.1f ms\n", name, what, quantile(values, 0.5),
              quantile(values, 0.9));
}

void print_case(const char *name, const std::vector<sample> &samples) {
  print_figure(name, "first contentful paint", pick(samples, &sample::fcp));
  print_figure("", "in the page + one frame", pick(samples, &sample::shown));
  print_figure("", "from asking for the window", pick(samples, &sample::window));
}

int run(const std::filesystem::path &home) {
  auto engine = engine_process::start(TORVANE_REPO_DIR);
  if (!engine) {
    std::printf("  skipped: %s\n", engine.err().message.c_str());
    return 0;
  }
  ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);

  const auto copy = read_frame_copy();
  const bench_assets assets{copy};
  gtk::shell_builder builder;
  builder.service(gtk::process_service())
      .service(gtk::dialog_service())
      .command_handler(add_own_commands);
  auto built = std::move(builder).build(generated_context(assets.table()));
  if (!built) {
    std::fprintf(stderr, "cannot build the shell: %s\n", built.err().message.c_str());
    return 1;
  }
  auto &app = *built.value();
  app.add_page_script(watch_script(engine.value()->url()));
  const std::string origin = app.context().app_origin;

  std::vector<sample> blank;
  std::vector<sample> still;
  std::vector<sample> frame;
  for (int i = 0; i < warmup + runs; ++i) {
    const auto b = measure(app, origin + "/blank.html");
    const auto c = copy ? measure(app, origin + "/frame-copy.html") : std::optional<sample>{};
    const auto f = measure(app, origin + "/index.html#/");
    if (!b || !f || (copy && !c)) {
      return 1;
    }
    if (i >= warmup) {
      blank.push_back(*b);
      if (c) {
        still.push_back(*c);
      }
      frame.push_back(*f);
    }
  }
  std::printf("first paint, WebKitGTK shell on %s, fake engine on loopback, %d loads each\n",
              origin.c_str(), runs);
  print_case("blank page", blank);
  if (!still.empty()) {
    print_case("static copy of the frame", still);
  }
  print_case("frame (#/, signed in)", frame);
  const auto median = [](const std::vector<sample> &s, double sample::*field) {
    return quantile(pick(s, field), 0.5);
  };
  std::printf("  the frame's first paint costs %.1f ms over a blank page (median)\n",
              median(frame, &sample::fcp) - median(blank, &sample::fcp));
  if (still.empty()) {
    std::printf("  no static copy: scripts/bench.d/frame writes dist/frame-copy.html\n");
    return 0;
  }
  std::printf("  frame / its static copy: first paint %.2fx, from asking for the window %.2fx "
              "(our script costs %.1f ms)\n",
              median(frame, &sample::fcp) / median(still, &sample::fcp),
              median(frame, &sample::window) / median(still, &sample::window),
              median(frame, &sample::fcp) - median(still, &sample::fcp));
  std::printf("  where the frame's time goes (medians, ms after navigation start):\n");
  for (const auto &[what, field] : {std::pair{"document arrived", &sample::html},
                                    std::pair{"scripts arrived", &sample::scripts},
                                    std::pair{"modules evaluated", &sample::evaluated},
                                    std::pair{"frame rendered", &sample::rendered},
                                    std::pair{"first contentful paint", &sample::fcp}}) {
    const double at = median(frame, field);
    if (at < 0) {
      std::printf("    %-28s      —\n", what);
    } else {
      std::printf("    %-28s %6.1f\n", what, at);
    }
  }
  return 0;
}

// Any process of ours still running: the web processes outlive their windows for a moment.
bool has_children() {
  const auto self = std::to_string(::getpid());
  for (const auto &entry : std::filesystem::directory_iterator{"/proc"}) {
    std::ifstream in{entry.path() / "stat"};
    std::string stat;
    std::getline(in, stat);
    const auto close = stat.rfind(')');
    if (close == std::string::npos) {
      continue;
    }
    std::istringstream rest{stat.substr(close + 2)};
    std::string state;
    std::string parent;
    rest >> state >> parent;
    if (parent == self) {
      return true;
    }
  }
  return false;
}

} // namespace

int main() {
  std::string home = (std::filesystem::temp_directory_path() / "torvane-frame-XXXXXX").string();
  if (::mkdtemp(home.data()) == nullptr) {
    return 1;
  }
  const int code = run(home);
  // Removing their stores while they still write would only print their complaints.
  spin_until([] { return !has_children(); }, 5s);
  std::filesystem::remove_all(home);
  return code;
}
