// The real embedded page in the shell of this build, against the fake engine on loopback: a page
// on the app scheme must reach an engine on http://127.0.0.1 with fetch (through CORS preflights)
// and the event stream, as it does for a signed-in user of the program; and the Trade desk opens
// the positions monitor window through the shell. Needs a display (Xvfb under CTest) and node;
// without node the whole run is skipped.
#include "commands/write_text_file.hpp"
#include "platform/gtk/dialog_service.hpp"
#include "platform/gtk/gtk_shell.hpp"
#include "platform/gtk/page_driver.hpp"
#include "platform/gtk/process_service.hpp"
#include "platform/gtk/web_window.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <utility>

namespace torvane::gtk {
namespace {

using namespace driver;
using nlohmann::json;

constexpr std::string_view app_origin = "torvane://localhost";
constexpr std::string_view admin_token = "test-token-admin";

std::unique_ptr<shell> g_app;
std::unique_ptr<engine_process> g_engine;

web_window *main_window() { return g_app->find_window("main"); }

// Polls at a pace the engine's pipe can answer, while the page keeps running.
bool eventually(const std::function<bool()> &done, std::chrono::milliseconds limit = 15s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) {
      return false;
    }
    spin_for(50ms);
  }
  return true;
}

std::string text_of(std::string_view selector) {
  const auto got = page_eval(main_window(), "return document.querySelector(" +
                                                json(selector).dump() + ")?.textContent ?? null;");
  return got["value"].is_string() ? got["value"].get<std::string>() : std::string{};
}

std::vector<json> requests_where(const std::function<bool(const json &)> &keep) {
  std::vector<json> kept;
  for (const auto &r : g_engine->requests()) {
    if (keep(r)) {
      kept.push_back(r);
    }
  }
  return kept;
}

std::size_t gets_of(std::string_view path) {
  return requests_where([&](const json &r) { return r["method"] == "GET" && r["path"] == path; })
      .size();
}

std::string invoke_js(std::string_view service, std::string_view command, const json &args) {
  return "return await window.__TORVANE__.invoke(" + json(service).dump() + ", " +
         json(command).dump() + ", " + args.dump() + ");";
}

bool contains_token(std::string_view list, std::string_view token) {
  std::string lower{list};
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find(token) != std::string::npos;
}

// The user's stored address and token, then a reload: what the login dialog leaves behind.
void sign_in() {
  if (text_of("[data-testid=\"sidebar.user\"]") == "admin") {
    return;
  }
  const auto stored = page_eval(main_window(), "localStorage.setItem('desk.apiBase', " +
                                                   json(g_engine->url()).dump() +
                                                   "); localStorage.setItem('desk.token', " +
                                                   json(admin_token).dump() + "); return 0;");
  ASSERT_TRUE(stored["ok"]) << stored.dump();
  webkit_web_view_reload(main_window()->view());
  // Before the reload the page asked the default address, so the live user proves the new load.
  ASSERT_TRUE(spin_until([] { return text_of("[data-testid=\"sidebar.user\"]") == "admin"; }))
      << "the sidebar shows " << text_of("[data-testid=\"sidebar.user\"]");
}

class SignedInPage : public ::testing::Test {
protected:
  static void SetUpTestSuite() { sign_in(); }
};

// The engine has had no request for a while: the page's round of requests has settled.
bool engine_quiet() {
  std::size_t seen = 0;
  return eventually([&] {
    spin_for(250ms);
    const auto now = g_engine->requests().size();
    return std::exchange(seen, now) == now;
  });
}

TEST_F(SignedInPage, ShowsTheLiveUserAndNoBanner) {
  // The frame's first round of requests is over, answers and failures included.
  ASSERT_TRUE(engine_quiet());
  EXPECT_EQ(text_of("[data-testid=\"sidebar.role\"]"), "管理员");
  const auto body = page_eval(main_window(), "return document.body.innerText;");
  ASSERT_TRUE(body["ok"]) << body.dump();
  EXPECT_EQ(body["value"].get<std::string>().find("后端未连接"), std::string::npos);
  EXPECT_EQ(page_eval(main_window(), "return document.querySelector('[data-testid=\"banner."
                                     "paths\"]') === null;")["value"],
            true);
}

TEST_F(SignedInPage, AuthorisedRequestsPassTheirPreflightFromTheAppOrigin) {
  const auto preflights = requests_where([](const json &r) {
    return r["method"] == "OPTIONS" && r["origin"] == app_origin &&
           r["requestHeaders"].is_string() &&
           contains_token(r["requestHeaders"].get<std::string>(), "authorization");
  });
  EXPECT_FALSE(preflights.empty());
  const auto me = requests_where([](const json &r) {
    return r["method"] == "GET" && r["path"] == "/api/me" && r["origin"] == app_origin &&
           r["authorization"] == "Bearer " + std::string{admin_token};
  });
  EXPECT_FALSE(me.empty());

  // The answer is readable by the page, not only sent: the allowed origin is the app's own.
  const auto read = page_eval(
      main_window(), "const r = await fetch(" + json(g_engine->url() + "/api/me").dump() +
                         ", { headers: { Authorization: 'Bearer " + std::string{admin_token} +
                         "' } }); return [r.status, (await r.json()).username];");
  ASSERT_TRUE(read["ok"]) << read.dump();
  EXPECT_EQ(read["value"], json::array({200, "admin"}));
}

TEST_F(SignedInPage, SignalEventsReachTheTradeDesk) {
  ASSERT_TRUE(page_eval(main_window(), "location.hash = '#/trade'; return 0;")["ok"]);
  ASSERT_TRUE(eventually([] { return g_engine->event_streams() > 0; }))
      << "the trade desk opened no event stream";
  const auto streams = requests_where([](const json &r) {
    return r["method"] == "GET" && r["path"] == "/api/events" && r["origin"] == app_origin;
  });
  ASSERT_FALSE(streams.empty());
  EXPECT_EQ(streams.back()["query"], "token=" + std::string{admin_token});

  // The desk answers a signal by reloading the signal list: the event got through to the page.
  ASSERT_TRUE(engine_quiet());
  const auto before = gets_of("/api/signals");
  g_engine->push_signal();
  EXPECT_TRUE(eventually([&] { return gets_of("/api/signals") > before; }))
      << "no reload followed the pushed signal";
}

// The paper tab's "⧉ 监控窗" button, while it is shown.
const std::string open_button = R"([...document.querySelectorAll("button")].find(
    (b) => b.textContent.trim() === "⧉ 监控窗" && b.offsetParent !== null))";

// The Trade desk's paper tab opens the positions monitor through the shell. The monitor's own
// view is not drawn here: only what the two pages ask of the shell, and what reaches them.
class PositionsMonitor : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    sign_in();
    ASSERT_TRUE(page_eval(main_window(), "location.hash = '#/trade'; return 0;")["ok"]);
    ASSERT_TRUE(spin_until([] {
      return page_eval(main_window(),
                       R"(document.querySelector('[data-testid="trade.tab.paper"]')?.click();)"
                       "return (" +
                           open_button + ") !== undefined;")["value"] == true;
    })) << "the paper tab shows no monitor button";
  }

  static web_window *monitor() { return g_app->find_window("positions-mini"); }

  // Presses the paper tab's "⧉ 监控窗" and waits for the opener's outcome to settle.
  static void press_open() {
    const auto got = page_eval(main_window(), "(" + open_button + ").click(); return 0;");
    ASSERT_TRUE(got["ok"]) << got.dump();
    spin_until([] { return monitor() != nullptr; }, 5s);
    spin_for(300ms);
  }

  static std::string opener_message() { return text_of("[data-testid=\"paper.monitorMessage\"]"); }
};

TEST_F(PositionsMonitor, OpensOneAlwaysOnTopWindowOfTheRequestedSize) {
  ASSERT_EQ(monitor(), nullptr);
  press_open();
  ASSERT_NE(monitor(), nullptr) << opener_message();
  EXPECT_EQ(opener_message(), "");
  ASSERT_TRUE(wait_loaded(monitor()));
  EXPECT_STREQ(webkit_web_view_get_uri(monitor()->view()),
               "torvane://localhost/index.html#/positions-mini");
  EXPECT_STREQ(gtk_window_get_title(monitor()->window()), "持仓监控");
  // Nothing stored yet: the default size, pinned on top.
  EXPECT_TRUE(monitor()->always_on_top());
  EXPECT_EQ(monitor()->inner_size(), std::make_pair(1040, 660));
  EXPECT_EQ(g_app->windows().size(), 2U);
}

TEST_F(PositionsMonitor, ASecondRequestBringsItForwardInsteadOfAnother) {
  auto *const first = monitor();
  ASSERT_NE(first, nullptr);
  gtk_widget_hide(GTK_WIDGET(first->window()));
  press_open();
  EXPECT_TRUE(spin_until([&] { return gtk_widget_get_visible(GTK_WIDGET(first->window())); }, 5s));
  EXPECT_EQ(monitor(), first);
  EXPECT_EQ(g_app->windows().size(), 2U);
  EXPECT_EQ(opener_message(), "");
}

TEST_F(PositionsMonitor, DoubleClickOnACardTakesTheMainWindowToItsSymbol) {
  ASSERT_NE(monitor(), nullptr);
  const auto bars_for = [](const std::string &uid) {
    return requests_where([&](const json &r) {
             return r["method"] == "GET" && r["path"] == "/api/bars" &&
                    r["params"].value("symbol", "") == uid;
           })
        .size();
  };
  // The monitor draws a card per open position of the engine's paper account.
  std::string uid;
  ASSERT_TRUE(spin_until([&] {
    const auto key = page_eval(
        monitor(), "return document.querySelector('[data-testid=\"monitor.card\"]')?.dataset.key "
                   "?? null;")["value"];
    uid = key.is_string() ? key.get<std::string>() : "";
    return !uid.empty();
  })) << "the monitor shows no position card";
  // The monitor asks for the same symbol's bars, in its own rounds a minute apart.
  ASSERT_TRUE(engine_quiet());
  const auto before = bars_for(uid);
  gtk_widget_hide(GTK_WIDGET(main_window()->window()));

  const auto clicked = page_eval(monitor(), R"(
    document.querySelector('[data-testid="monitor.card"]')
      .dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));
    return 0;)");
  ASSERT_TRUE(clicked["ok"]) << clicked.dump();
  // The event reached the other window: its desk leaves the paper tab for the live one, charts
  // the card's symbol, and the main window comes forward.
  EXPECT_TRUE(spin_until([] {
    return page_eval(main_window(), "return document.querySelector('[data-testid=\"trade.tab."
                                    "live\"]')?.getAttribute('aria-selected');")["value"] == "true";
  }));
  EXPECT_TRUE(eventually([&] { return bars_for(uid) > before; })) << uid;
  EXPECT_TRUE(
      spin_until([] { return gtk_widget_get_visible(GTK_WIDGET(main_window()->window())); }, 5s));
}

TEST_F(PositionsMonitor, RefusedCommandsStayRefusedThere) {
  ASSERT_NE(monitor(), nullptr);
  const struct {
    std::string_view service, command;
    json args;
  } refused[] = {
      {"window", "set_size", {{"size", {{"width", 300}, {"height", 200}}}}},
      {"window", "set_position", {{"position", {{"x", 0}, {"y", 0}}}}},
      {"window", "hide", json::object()},
      {"window", "minimize", json::object()},
      {"window", "create", {{"options", {{"label", "x"}}}}},
      {"webview", "create_webview", {{"options", {{"label", "x"}}}}},
      {"webview", "set_webview_size", json::object()},
      {"process", "exit", {{"code", 0}}},
      {"dialog", "open", json::object()},
  };
  for (const auto &c : refused) {
    SCOPED_TRACE(std::string{c.service} + "." + std::string{c.command});
    const auto got = page_eval(monitor(), invoke_js(c.service, c.command, c.args));
    ASSERT_FALSE(got["ok"]) << got.dump();
    EXPECT_EQ(got["error"], std::string{c.service} + "." + std::string{c.command} +
                                " not allowed: not granted by capability \"default\"");
  }
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(monitor()->window())));
  EXPECT_EQ(monitor()->inner_size(), std::make_pair(1040, 660));
  EXPECT_EQ(g_app->windows().size(), 2U);
}

} // namespace
} // namespace torvane::gtk

int main(int argc, char **argv) {
  using namespace torvane;
  ::testing::InitGoogleTest(&argc, argv);
  auto engine = gtk::driver::engine_process::start(TORVANE_REPO_DIR);
  if (!engine) {
    std::fprintf(stderr, "%s%s\n", engine.err().code == errc::unavailable ? "skipped: " : "",
                 engine.err().message.c_str());
    // CTest reports 77 as skipped: without node there is no engine to talk to.
    return engine.err().code == errc::unavailable ? 77 : 1;
  }
  gtk::g_engine = std::move(engine.value());

  std::string home = (std::filesystem::temp_directory_path() / "torvane-page-XXXXXX").string();
  if (::mkdtemp(home.data()) == nullptr) {
    return 1;
  }
  // A store of its own: no address or token of an earlier run or of the user.
  const std::filesystem::path root{home};
  std::filesystem::create_directories(root / "cache");
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);

  gtk::shell_builder builder;
  builder.service(gtk::process_service())
      .service(gtk::dialog_service())
      .command_handler(add_own_commands);
  auto built = std::move(builder).build(generated_context(asset_table{embedded_files()}));
  if (!built) {
    std::fprintf(stderr, "cannot build the shell: %s\n", built.err().message.c_str());
    return 1;
  }
  gtk::g_app = std::move(built.value());
  const auto &config = gtk::g_app->context().windows.front();
  if (!gtk::g_app->open_window(config) ||
      !gtk::driver::wait_loaded(gtk::g_app->find_window(config.label))) {
    std::fprintf(stderr, "window %s did not load\n", config.label.c_str());
    return 1;
  }
  const int failed = RUN_ALL_TESTS();
  gtk::g_app.reset();
  gtk::g_engine.reset();
  std::filesystem::remove_all(root);
  return failed;
}
