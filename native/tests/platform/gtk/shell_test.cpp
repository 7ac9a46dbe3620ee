// Drives the shell built from the program's own sources, with the real embedded page, in a
// display (Xvfb under CTest). Seams of this test build only: a preset answer for the save dialog
// and one streaming command.
#include "commands/write_text_file.hpp"
#include "platform/gtk/dialog_service.hpp"
#include "platform/gtk/gtk_shell.hpp"
#include "platform/gtk/page_driver.hpp"
#include "platform/gtk/process_service.hpp"
#include "platform/gtk/web_window.hpp"
#include "update/update_commands.hpp"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program; the spawn test copies the variables from it.
extern char **environ;

namespace torvane::gtk {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Temporary folder made in main() before the shell is built. The web view's stores and the files
// the tests write go below it, and main() removes it after the run.
fs::path g_home;
// One shell serves the whole run, and the tests depend on their order:
// MainOpensOneAlwaysOnTopPositionsWindow leaves its window to the tests after it, until
// CloseFromThePageClosesOnlyThatWindow takes it away. A filtered run of one test from the middle
// stops at its window check.
std::unique_ptr<shell> g_app;
std::vector<std::string> g_picker_requests; // default paths the save picker was asked with

// Where the preset save picker puts a file: the home folder, named after the suggestion.
std::string picked_path(const std::string &suggested) {
  // "fills.csv" becomes picked-fills.csv in the home folder, and an empty suggestion becomes
  // picked-file.
  return (g_home / ("picked-" + (suggested.empty() ? std::string{"file"} : suggested))).string();
}

using driver::spin_for;
using driver::spin_until;
using driver::wait_loaded;

// Runs `body` as an async function in the page and returns {ok, value} or {ok:false, error},
// where error is the rejection exactly as the page received it; a time-out fails the test.
json page_eval(web_window *window, const std::string &body) {
  auto got = driver::page_eval(window, body);
  // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT. The
  // caller still gets the time-out object and goes on with it.
  EXPECT_NE(got, (json{{"ok", false}, {"error", "timeout"}})) << "script timed out: " << body;
  return got;
}

// Builds the body for page_eval. Dumping the arguments as JSON quotes and escapes them into valid
// script literals, and an empty service becomes null, the form used for the program's own commands
// such as write_text_file.
std::string invoke_js(std::string_view service, std::string_view command, const json &args) {
  return "return await window.__TORVANE__.invoke(" +
         (service.empty() ? std::string{"null"} : json(service).dump()) + ", " +
         json(command).dump() + ", " + args.dump() + ");";
}

// Returns the window with this label, opening it first if needed. A new one copies the first
// configured window and changes just the label and the address fragment, so it has the main
// window's title and size, not those `create_mini` asks for. It is opened from C++, so no page
// needs permission for it.
web_window *open_labelled(const std::string &label) {
  if (auto *const existing = g_app->find_window(label)) {
    return existing;
  }
  auto config = g_app->context().windows.front();
  config.label = label;
  config.url += "#/positions-mini";
  auto opened = g_app->open_window(config);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(wait_loaded(opened.value()));
  return opened.value();
}

web_window *main_window() { return g_app->find_window("main"); }

// Has to run before any test that opens a window, since it counts exactly one.
TEST(ShellWindow, OneMainWindowWithTheConfiguredLook) {
  ASSERT_EQ(g_app->windows().size(), 1U);
  auto *const w = main_window();
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(gtk_window_get_title(w->window()), "Torvane工作台");
  int width = 0;
  int height = 0;
  gtk_window_get_size(w->window(), &width, &height);
  EXPECT_EQ(width, 1440);
  EXPECT_EQ(height, 900);
  GdkRGBA background{};
  webkit_web_view_get_background_color(w->view(), &background);
  // GDK writes the rgb() form for an opaque colour and rgba() otherwise, so this comparison checks
  // the opacity too.
  EXPECT_EQ(gdk_rgba_to_string(&background), std::string{"rgb(8,9,13)"});

  // Asks for less than the minimum on both sides: 400 by 300 must end at 1100 by 700 or more. The
  // resize takes effect through the main loop, hence the wait before reading the size, and the
  // last line asks for the configured size again.
  gtk_window_resize(w->window(), 400, 300);
  spin_for(std::chrono::milliseconds{300});
  gtk_window_get_size(w->window(), &width, &height);
  EXPECT_GE(width, 1100);
  EXPECT_GE(height, 700);
  gtk_window_resize(w->window(), 1440, 900);
}

TEST(ShellWindow, ServesTheEmbeddedPage) {
  auto *const w = main_window();
  EXPECT_STREQ(webkit_web_view_get_uri(w->view()), "torvane://localhost/index.html");
  // Fetches the page's own module script a second time to see its content type, because a browser
  // refuses to run a module served with a type that is not JavaScript.
  const auto page = page_eval(w, R"(
    const main = document.querySelector('script[type="module"]').src;
    const response = await fetch(main);
    return { title: document.title, label: window.__TORVANE__.label,
             main, type: response.headers.get("content-type") };)");
  ASSERT_TRUE(page["ok"]) << page.dump();
  EXPECT_EQ(page["value"]["title"], "Torvane工作台");
  EXPECT_EQ(page["value"]["label"], "main");
  EXPECT_TRUE(page["value"]["main"].get<std::string>().starts_with("torvane://localhost/assets/"));
  EXPECT_EQ(page["value"]["type"], "text/javascript");
  // The main script ran and drew the page into its root.
  EXPECT_TRUE(spin_until([&] {
    return page_eval(w, "return document.getElementById('root').childElementCount;")["value"] > 0;
  }));

  // A missing asset must be a real answer with a status; if the fetch were rejected instead, there
  // would be no value to compare.
  const auto missing = page_eval(w, "const r = await fetch('./assets/none.js'); return r.status;");
  EXPECT_EQ(missing["value"], 404) << missing.dump();
}

TEST(ShellWindow, StaysOnOurOwnPages) {
  auto *const w = main_window();
  // Setting the address merely starts a navigation, so the loop runs for half a second to give it
  // the chance to happen before the address is read.
  page_eval(w, "location.href = 'https://example.com/'; return 0;");
  spin_for(std::chrono::milliseconds{500});
  EXPECT_STREQ(webkit_web_view_get_uri(w->view()), "torvane://localhost/index.html");
}

// Asks for both outcome events before it asks for the window, so that neither can be missed. The
// promise settles on whichever comes first and ignores later ones. The two listeners are not
// removed, so each run of this script adds two to the shell's count.
const std::string create_mini = R"(
  const b = window.__TORVANE__;
  const outcome = new Promise((resolve) => {
    const done = b.openChannel((m) => resolve({ event: m.event, payload: m.payload }));
    for (const event of ["shell:window-created", "shell:window-error"])
      b.invoke("event", "listen", { event, handler: { __channel__: done } });
  });
  await b.invoke("webview", "create_webview_window", { options: {
    label: "positions-mini", url: "index.html#/positions-mini", title: "持仓监控",
    width: 1040, height: 660, minWidth: 620, minHeight: 420, alwaysOnTop: true } });
  return await outcome;)";

TEST(ShellWindows, MainOpensOneAlwaysOnTopPositionsWindow) {
  ASSERT_EQ(g_app->find_window("positions-mini"), nullptr);
  // Taken before `create_mini` runs, so the wait further down measures growth and does not depend
  // on what the main page had registered: a count of 3 here means waiting for 7.
  const auto listening = g_app->events().listener_count();
  const auto created = page_eval(main_window(), create_mini);
  ASSERT_TRUE(created["ok"]) << created.dump();
  EXPECT_EQ(created["value"]["event"], "shell:window-created");
  EXPECT_EQ(created["value"]["payload"]["label"], "positions-mini");

  auto *const mini = g_app->find_window("positions-mini");
  ASSERT_NE(mini, nullptr);
  ASSERT_TRUE(wait_loaded(mini));
  EXPECT_STREQ(webkit_web_view_get_uri(mini->view()),
               "torvane://localhost/index.html#/positions-mini");
  EXPECT_STREQ(gtk_window_get_title(mini->window()), "持仓监控");
  EXPECT_TRUE(mini->always_on_top());
  EXPECT_EQ(mini->inner_size(), std::make_pair(1040, 660));
  EXPECT_EQ(page_eval(mini, "return window.__TORVANE__.label;")["value"], "positions-mini");
  // The page pins its window as the user left it, then follows its moves and sizes. Until it
  // listens for those (two more listeners beside the two `create_mini` added), its own pin may
  // still land after a test's.
  EXPECT_TRUE(spin_until([&] { return g_app->events().listener_count() >= listening + 4; }));

  // The label is taken now. The refusal comes as an event while the command itself still resolves;
  // a rejected command would leave no value here.
  const auto again = page_eval(main_window(), create_mini);
  EXPECT_EQ(again["value"]["event"], "shell:window-error");
  EXPECT_EQ(g_app->windows().size(), 2U);
}

TEST(ShellWindows, CreatingRefusesForeignPagesAndBadOptions) {
  // Each entry has a single fault, so a refusal can be traced to the rule it names. The label "x"
  // is otherwise acceptable: a case that slipped through would open a third window and fail the
  // count at the end.
  const struct {
    std::string_view name;
    json options;
  } cases[] = {
      {"foreign page", {{"label", "x"}, {"url", "https://example.com/"}}},
      {"other scheme", {{"label", "x"}, {"url", "javascript:alert(1)"}}},
      {"no label", {{"url", "index.html"}}},
      {"label with a space", {{"label", "a b"}}},
      {"x without y", {{"label", "x"}, {"x", 10}}},
      {"unknown option", {{"label", "x"}, {"parent", "main"}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = page_eval(
        main_window(), invoke_js("webview", "create_webview_window", {{"options", c.options}}));
    EXPECT_FALSE(got["ok"]) << got.dump();
  }
  EXPECT_EQ(g_app->windows().size(), 2U);
}

TEST(ShellWindows, WindowCommandsFromThePositionsWindow) {
  auto *const mini = g_app->find_window("positions-mini");
  ASSERT_NE(mini, nullptr);
  // Commands without a label act on the calling window, so the size is that of the positions
  // window, while a label picks another one, as with the main title. The catch turns the expected
  // rejection into an ordinary value; without it the whole script would fail and the other answers
  // would be lost.
  const auto got = page_eval(mini, R"(
    const b = window.__TORVANE__;
    return {
      all: await b.invoke("window", "get_all_windows", {}),
      size: await b.invoke("window", "inner_size", {}),
      scale: await b.invoke("window", "scale_factor", {}),
      mainTitle: await b.invoke("window", "title", { label: "main" }),
      offTop: await b.invoke("window", "set_always_on_top", { value: false }),
      missing: await b.invoke("window", "show", { label: "nope" }).catch((e) => e),
    };)");
  ASSERT_TRUE(got["ok"]) << got.dump();
  // The comparison includes the order: the main window comes first, then the one opened after it.
  EXPECT_EQ(got["value"]["all"], json::array({"main", "positions-mini"}));
  EXPECT_EQ(got["value"]["size"], json({{"width", 1040}, {"height", 660}}));
  EXPECT_EQ(got["value"]["scale"], 1);
  EXPECT_EQ(got["value"]["mainTitle"], "Torvane工作台");
  EXPECT_EQ(got["value"]["missing"], "window \"nope\" not found");
  // Checks the effect on the window itself, since the command's own answer is not compared.
  EXPECT_FALSE(mini->always_on_top());
}

TEST(ShellWindows, ResizeAndMoveReachTheWindowsOwnPage) {
  auto *const mini = g_app->find_window("positions-mini");
  ASSERT_NE(mini, nullptr);
  // Run in both pages, so that the zero checked later in the main page shows the event was kept to
  // its own window and not merely that nobody listened there.
  const std::string listen = R"(
    window.sizes = [];
    const b = window.__TORVANE__;
    const id = b.openChannel((m) => window.sizes.push(m.payload));
    await b.invoke("event", "listen", { event: "shell:resized", handler: { __channel__: id } });
    return 0;)";
  ASSERT_TRUE(page_eval(mini, listen)["ok"]);
  ASSERT_TRUE(page_eval(main_window(), listen)["ok"]);
  // 900 by 600 lies above the 620 by 420 minimum the window was created with, so it is not
  // clamped.
  gtk_window_resize(mini->window(), 900, 600);
  EXPECT_TRUE(
      spin_until([&] { return page_eval(mini, "return window.sizes.length;")["value"] > 0; }));
  // The last entry is compared because a resize may report sizes on the way to the final one.
  EXPECT_EQ(page_eval(mini, "return window.sizes.at(-1);")["value"],
            json({{"width", 900}, {"height", 600}}));
  // Read once the other page has its event, so the zero is not just a matter of asking too early.
  EXPECT_EQ(page_eval(main_window(), "return window.sizes.length;")["value"], 0);

  ASSERT_TRUE(page_eval(mini, R"(
    window.places = [];
    const b = window.__TORVANE__;
    const id = b.openChannel((m) => window.places.push(m.payload));
    await b.invoke("event", "listen", { event: "shell:moved", handler: { __channel__: id } });
    return 0;)")["ok"]);
  gtk_window_move(mini->window(), 40, 30);
  // Waits for the final position rather than for the first event. The null stands in while the
  // list is empty, as JSON has no undefined.
  EXPECT_TRUE(spin_until([&] {
    return page_eval(mini, "return window.places.at(-1) ?? null;")["value"] ==
           json({{"x", 40}, {"y", 30}});
  }));
}

TEST(ShellWindows, BothWindowsShareLocalStorage) {
  auto *const mini = g_app->find_window("positions-mini");
  ASSERT_NE(mini, nullptr);
  // Local storage holds strings, so the value written and compared is the text "0", not a number.
  ASSERT_TRUE(page_eval(mini, "localStorage.setItem('zq.mini.onTop', '0'); return 0;")["ok"]);
  // Each view has its own web process; the store reaches the other one shortly after.
  EXPECT_TRUE(spin_until(
      [] {
        return page_eval(main_window(), "return localStorage.getItem('zq.mini.onTop');")["value"] ==
               "0";
      },
      std::chrono::seconds{5}));
  // Kept on disk, in the folder named by the identifier, for the next run.
  EXPECT_TRUE(spin_until([] { return fs::exists(g_home / "data" / "com.torvane.workbench"); },
                         std::chrono::seconds{10}));
}

TEST(ShellWindows, BlobDownloadIsSavedWhereTheUserChooses) {
  // The line ends are CRLF and the headings are not ASCII, so a change of encoding or of line ends
  // on the way to the disk would show.
  const std::string csv = "时间,品种,价格\r\n09:30,CN.SHFE.au2610,612.5\r\n";
  // Forgets earlier requests, so the list compared at the end proves that this download asked
  // exactly once.
  g_picker_requests.clear();
  const auto clicked =
      page_eval(main_window(), "const a = document.createElement('a');"
                               "a.href = URL.createObjectURL(new Blob([" +
                                   json(csv).dump() +
                                   "], { type: 'text/csv' }));"
                                   "a.download = 'fills.csv'; a.click(); return 0;");
  ASSERT_TRUE(clicked["ok"]) << clicked.dump();
  const auto target = picked_path("fills.csv");
  // A file that does not exist yet reads as an empty string. The wait can therefore poll from the
  // start, and it ends when the whole content is there, not when the file first appears.
  const auto read = [&] {
    std::ifstream in{target, std::ios::binary};
    return std::string(std::istreambuf_iterator<char>{in}, {});
  };
  EXPECT_TRUE(spin_until([&] { return read() == csv; })) << read();
  EXPECT_EQ(g_picker_requests, std::vector<std::string>{"fills.csv"});
}

// Ends the life of the window opened by MainOpensOneAlwaysOnTopPositionsWindow. Later tests that
// need this label get a new window from open_labelled().
TEST(ShellWindows, CloseFromThePageClosesOnlyThatWindow) {
  auto *const mini = g_app->find_window("positions-mini");
  ASSERT_NE(mini, nullptr);
  // The page may be gone before its answer arrives, so only the outcome is checked.
  page_eval(mini, invoke_js("window", "close", json::object()));
  EXPECT_TRUE(spin_until([] { return g_app->find_window("positions-mini") == nullptr; }));
  ASSERT_EQ(g_app->windows().size(), 1U);
  EXPECT_NE(main_window(), nullptr);
}

TEST(ShellBridge, GrantedAndRefusedFromBothWindows) {
  // One table for the different ways a call can end. window.set_size is sent without its arguments
  // and must still be refused for the missing grant, which shows that permission is checked before
  // arguments; app.version is granted, so there the unknown `x` is what gets reported. The version
  // is a literal and has to follow the program's own when that changes.
  const struct {
    std::string_view service, command;
    json args;
    bool ok;
    json want; // value, or the exact rejection text
  } cases[] = {
      {"app", "version", json::object(), true, "0.1.98"},
      {"app", "name", json::object(), true, "Torvane"},
      {"app", "identifier", json::object(), true, "com.torvane.workbench"},
      {"dialog", "save", {{"options", {{"defaultPath", "r.md"}}}}, true, picked_path("r.md")},
      {"dialog",
       "message",
       {{"message", "hi"}},
       false,
       "dialog.message not allowed: not granted by capability \"default\""},
      {"dialog", "open", json::object(), false,
       "dialog.open not allowed: not granted by capability \"default\""},
      {"process",
       "exit",
       {{"code", 3}},
       false,
       "process.exit not allowed: not granted by capability \"default\""},
      {"window", "set_size", json::object(), false,
       "window.set_size not allowed: not granted by capability \"default\""},
      {"tray", "new", json::object(), false, "tray.new is not available in the Linux shell"},
      {"app",
       "version",
       {{"x", 1}},
       false,
       "invalid argument `x` of command `version`: unknown argument"},
      {"", "no_such_command", json::object(), false, "command no_such_command not found"},
  };
  // Both labels must behave alike. The positions window was closed by an earlier test, so it is
  // opened again here, this time with the main window's configuration.
  for (const auto *const label : {"main", "positions-mini"}) {
    auto *const w = std::string_view{label} == "main" ? main_window() : open_labelled(label);
    ASSERT_NE(w, nullptr);
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string{label} + " " + std::string{c.service} + "." +
                   std::string{c.command});
      const auto got = page_eval(w, invoke_js(c.service, c.command, c.args));
      // ASSERT, because the next line picks the value or the error by the expected outcome, and
      // that key is there only if the outcome matches.
      ASSERT_EQ(got["ok"], c.ok) << got.dump();
      EXPECT_EQ(c.ok ? got["value"] : got["error"], c.want);
    }
  }
}

// A label without a capability loses the services, but the program's own commands, sent with a
// null service, do not go through that check. The extra window stays open afterwards; no later
// test counts windows.
TEST(ShellBridge, OtherLabelsGetNoServiceButMayWriteFiles) {
  auto *const w = open_labelled("scratch");
  const auto refused = page_eval(w, invoke_js("app", "version", json::object()));
  EXPECT_EQ(refused["error"], "app.version not allowed: window \"scratch\" has no capability");
  const auto file = (g_home / "scratch.txt").string();
  const auto wrote =
      page_eval(w, invoke_js("", "write_text_file", {{"path", file}, {"content", "x"}}));
  EXPECT_TRUE(wrote["ok"]) << wrote.dump();
  EXPECT_TRUE(fs::exists(file));
}

// The two differ on purpose: alert returns undefined at once without an error, while confirm
// returns a promise that rejects with the refusal of dialog.message, the command behind it.
TEST(ShellBridge, AlertIsSilentAndConfirmRejects) {
  auto *const w = main_window();
  const auto alert = page_eval(w, "return window.alert('x') === undefined;");
  EXPECT_EQ(alert["value"], true);
  const auto confirm = page_eval(w, "return await window.confirm('继续?');");
  EXPECT_EQ(confirm["error"], "dialog.message not allowed: not granted by capability \"default\"");
}

TEST(ShellBridge, WriteTextFileFromThePage) {
  auto *const w = main_window();
  // Both the name and the text go beyond ASCII, and the text has CRLF line ends. The file is read
  // back in binary mode, so the comparison is byte for byte.
  const auto file = (g_home / "日报.md").string();
  const std::string text = "# 日报\r\n黄金 ↑\r\n";
  const auto wrote =
      page_eval(w, invoke_js("", "write_text_file", {{"path", file}, {"content", text}}));
  ASSERT_TRUE(wrote["ok"]) << wrote.dump();
  EXPECT_TRUE(wrote["value"].is_null());
  std::ifstream in{file, std::ios::binary};
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>{in}, {}), text);

  // The parent folder does not exist and the command must not create it. The page gets the path
  // and the system's reason, here error 2, in one message.
  const auto bad = (g_home / "missing" / "r.md").string();
  const auto failed =
      page_eval(w, invoke_js("", "write_text_file", {{"path", bad}, {"content", "x"}}));
  EXPECT_EQ(failed["error"], "写入 " + bad + " 失败：No such file or directory (os error 2)");

  // The path is still the bad one, yet the message is about the absent argument: arguments are
  // checked before the disk is touched.
  const auto no_args = page_eval(w, invoke_js("", "write_text_file", {{"path", bad}}));
  EXPECT_EQ(no_args["error"],
            "invalid argument `content` of command `write_text_file`: missing required argument");
}

TEST(ShellBridge, EventsReachEveryWindowAndStopAfterUnlisten) {
  auto *const main = main_window();
  auto *const mini = open_labelled("positions-mini");
  // Keeps the listener's id on the page's window object, because a later script has to hand it to
  // unlisten and each page_eval body has a scope of its own.
  const std::string setup = R"(
    window.got = [];
    const b = window.__TORVANE__;
    const id = b.openChannel((m) => window.got.push(m.payload));
    window.listenerId = await b.invoke("event", "listen", { event: "zq:focus-symbol", handler: { __channel__: id } });
    return window.listenerId;)";
  ASSERT_TRUE(page_eval(main, setup)["ok"]);
  ASSERT_TRUE(page_eval(mini, setup)["ok"]);
  // Sent from the positions window, which listens as well: the sender must get its own event too.
  ASSERT_TRUE(page_eval(
      mini, invoke_js("event", "emit",
                      {{"event", "zq:focus-symbol"}, {"payload", "CN.SHFE.au2610"}}))["ok"]);
  // Waits for exactly n. The list never shrinks, so a count that has gone past n can no longer
  // match and the wait fails at its limit.
  const auto received = [](web_window *w, std::size_t n) {
    return spin_until([&] { return page_eval(w, "return window.got.length;")["value"] == n; });
  };
  ASSERT_TRUE(received(main, 1));
  ASSERT_TRUE(received(mini, 1));
  EXPECT_EQ(page_eval(main, "return window.got;")["value"], json::array({"CN.SHFE.au2610"}));
  EXPECT_EQ(page_eval(mini, "return window.got;")["value"], json::array({"CN.SHFE.au2610"}));

  ASSERT_TRUE(page_eval(main,
                        "return await window.__TORVANE__.invoke('event', 'unlisten', { event: "
                        "'zq:focus-symbol', eventId: window.listenerId });")["ok"]);
  // The main window sends this one although it no longer listens, so sending does not depend on
  // being subscribed. The other page goes from one to two while the main page stays at one.
  ASSERT_TRUE(
      page_eval(main, invoke_js("event", "emit",
                                {{"event", "zq:focus-symbol"}, {"payload", "US.X.AAPL"}}))["ok"]);
  // Once the listening window has it, the other one would have had it too.
  ASSERT_TRUE(received(mini, 2));
  EXPECT_EQ(page_eval(main, "return window.got.length;")["value"], 1);
}

TEST(ShellBridge, ChannelMessagesArriveInOrderBeforeTheCommandCompletes) {
  // The list is returned as soon as the command resolves, so a message arriving after the reply
  // would be absent from it. It must hold 0 to 49 in order, which is what `test_stream` sends
  // before replying.
  const auto got = page_eval(main_window(), R"(
    const seen = [];
    const b = window.__TORVANE__;
    const id = b.openChannel((m) => seen.push(m));
    const count = await b.invoke(null, "test_stream", { on: { __channel__: id } });
    return { count, seen };)");
  ASSERT_TRUE(got["ok"]) << got.dump();
  json want = json::array();
  for (int i = 0; i < 50; ++i) {
    want.push_back(i);
  }
  EXPECT_EQ(got["value"]["seen"], want);
}

TEST(ShellBridge, TheUpdateServiceAnswersThePage) {
  // No feed is reachable here: the check must fail as a check, not as a refusal.
  const auto got = page_eval(main_window(), invoke_js("updater", "check", {{"timeout", 3000}}));
  ASSERT_FALSE(got["ok"]) << got.dump();
  const auto text = got["error"].get<std::string>();
  // These three phrases are how the bridge words a missing grant, a missing service and an unknown
  // command. The absence of each shows that the call got as far as the service.
  EXPECT_EQ(text.find("not allowed"), std::string::npos) << text;
  EXPECT_EQ(text.find("not available"), std::string::npos) << text;
  EXPECT_EQ(text.find("not found"), std::string::npos) << text;
  // The exact text is fixed just for a build without an update configuration; with one, the
  // failure depends on the network and is left open.
  if (!g_app->context().updater.configured()) {
    EXPECT_EQ(text, "updates are not configured in this build");
  }
}

TEST(ShellBridge, RestartIsAccepted) {
  // The request cannot be taken back, so this test passes once per shell, and the flag stays set
  // for the tests after it.
  ASSERT_FALSE(g_app->restart_requested());
  const auto got = page_eval(main_window(), invoke_js("process", "restart", json::object()));
  EXPECT_TRUE(got["ok"]) << got.dump();
  // The loop of this test build is not the shell's, so nothing ends; the request is recorded.
  EXPECT_TRUE(g_app->restart_requested());
}

TEST(ShellProgram, TheShippedProgramStartsAndKeepsRunning) {
  const std::string data = "XDG_DATA_HOME=" + (g_home / "program-data").string();
  const std::string cache = "XDG_CACHE_HOME=" + (g_home / "program-cache").string();
  std::vector<char *> env;
  for (char **e = environ; *e != nullptr; ++e) {
    env.push_back(*e);
  }
  env.push_back(const_cast<char *>(data.c_str()));
  env.push_back(const_cast<char *>(cache.c_str()));
  env.push_back(nullptr);
  std::string program = TORVANE_PROGRAM;
  char *const argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number directly instead of setting errno, so zero is success.
  ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, env.data()), 0);
  // Waits by running the loop and not by sleeping, so this test's own windows stay responsive
  // meanwhile.
  spin_for(std::chrono::milliseconds{2500});
  int status = 0;
  // With WNOHANG a result of 0 means the child is still running; its pid would mean it had already
  // ended. After that the program is told to stop and is waited for, so it does not outlive the
  // test.
  EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the program ended early";
  ::kill(pid, SIGTERM);
  ::waitpid(pid, &status, 0);
}

TEST(ShellProgram, RestartLeavesNoChildrenBehind) {
  const auto dir = g_home / "restart";
  // The assignments in front of the command apply to the probe alone and give it stores of its
  // own. Its error output joins the pipe, so a failure message shows what it reported.
  const std::string command = "XDG_DATA_HOME=" + (dir / "data").string() +
                              " XDG_CACHE_HOME=" + (dir / "cache").string() + " " +
                              TORVANE_RESTART_PROBE + " 2>&1";
  FILE *const pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  std::array<char, 256> buffer{};
  // Reads to the end before closing, so the probe cannot stall on a full pipe. A line longer than
  // 255 characters comes in pieces, which are simply joined.
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
    output += buffer.data();
  }
  const int status = ::pclose(pipe);
  // Tells a normal exit from death by a signal; the exit code means something only in the first
  // case.
  ASSERT_TRUE(WIFEXITED(status)) << output;
  // The page ran in processes of its own, so there was something to reap.
  EXPECT_EQ(output.find("before restart: 0 "), std::string::npos) << output;
  // The probe returns 0 when no child was left, 1 when some were and 2 when it could not run, so
  // the code alone tells these apart.
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  EXPECT_NE(output.find("after restart: 0 running children, 0 zombies"), std::string::npos)
      << output;
}

TEST(ShellProgram, WithoutADisplayExitsWith101) {
  // Both variables have to go: with either one left, GTK could still find an X11 or a Wayland
  // display.
  const std::string command =
      std::string{"env -u DISPLAY -u WAYLAND_DISPLAY "} + TORVANE_PROGRAM + " 2>&1";
  FILE *const pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
    output += buffer.data();
  }
  const int status = ::pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 101);
  // The error output is merged in, so the message must be the very first thing the program prints
  // on either stream.
  EXPECT_TRUE(output.starts_with("Torvane工作台启动失败: ")) << output;
}

} // namespace
} // namespace torvane::gtk

// The order matters: the folder and the environment must be ready before the shell is built, and
// the configured windows must have loaded before the first test looks at them. At the end the
// shell goes before its folder is removed.
int main(int argc, char **argv) {
  using namespace torvane;
  ::testing::InitGoogleTest(&argc, argv);
  // mkdtemp replaces the X characters in place, so the name needs a writable string and is copied
  // to g_home only afterwards.
  std::string home = (std::filesystem::temp_directory_path() / "torvane-e2e-XXXXXX").string();
  if (::mkdtemp(home.data()) == nullptr) {
    return 1;
  }
  gtk::g_home = home;
  // Keep the web view's stores out of the user's folders.
  ::setenv("XDG_DATA_HOME", (gtk::g_home / "data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (gtk::g_home / "cache").c_str(), 1);

  gtk::shell_builder builder;
  builder.service(update::update_service_registration<gtk::shell>());
  // The preset picker answers at once with a path in the home folder, so no dialog waits for a
  // user. It also records the suggestion, which the download test compares.
  builder.service(gtk::process_service())
      .service(gtk::dialog_service())
      .save_picker([](gtk::web_window *, const file_dialog_options &options,
                      const gtk::save_answer &answer) {
        const auto suggested = options.default_path.value_or("");
        gtk::g_picker_requests.push_back(suggested);
        answer(gtk::picked_path(suggested));
      })
      .command_handler(add_own_commands);
  // Building consumes the builder, so services, picker and commands have to be registered before
  // this point.
  auto built = std::move(builder).build(generated_context(asset_table{embedded_files()}));
  if (!built) {
    std::fprintf(stderr, "cannot build the shell: %s\n", built.err().message.c_str());
    return 1;
  }
  gtk::g_app = std::move(built.value());
  // Added to the finished shell. It opens the channel the calling page named in `on`, sends 0 to
  // 49 and replies last; the ordering test relies on that sequence.
  gtk::g_app->commands().add_own("test_stream", [](const invocation &inv) {
    const auto on = gtk::g_app->channels().open(inv.from.label, inv.args["on"]);
    for (int i = 0; i < 50; ++i) {
      on.value().send(i);
    }
    inv.reply(nlohmann::json(50));
  });
  for (const auto &config : gtk::g_app->context().windows) {
    if (!gtk::g_app->open_window(config) ||
        !gtk::wait_loaded(gtk::g_app->find_window(config.label))) {
      std::fprintf(stderr, "window %s did not load\n", config.label.c_str());
      return 1;
    }
  }
  const int failed = RUN_ALL_TESTS();
  // Destroyed here rather than when the globals go, so the shell is gone before the folder with
  // its stores is deleted.
  gtk::g_app.reset();
  std::filesystem::remove_all(gtk::g_home);
  return failed;
}
