/*
 * Drives the router through dispatch and checks the reply it hands to the callback. The fixture
 * holds a router with a single capability; a test registers its handlers, sends raw text with
 * call, then reads answer. Together the cases show which check decides when a call could fail for
 * several reasons.
 */
#include "commands/write_text_file.hpp"
#include "router/router.hpp"

#include <gtest/gtest.h>
#include <optional>

namespace torvane {
namespace {

using nlohmann::json;

struct RouterTest : ::testing::Test {
  // The capability named default covers two window labels and one page origin. Each test gets a
  // fresh fixture, so handlers registered in one don't reach another.
  router r{capability{"default", {"main", "positions-mini"}, {"torvane://localhost"}}};
  // Empty means no reply came, which differs from a reply that holds an error.
  std::optional<result<json>> answer;

  void call(std::string_view raw, std::string label = "main",
            std::string origin = "torvane://localhost") {
    // Clearing the last reply keeps an earlier call from passing for this one. The reply has to
    // arrive before dispatch returns, because it is checked straight after.
    answer.reset();
    r.dispatch(raw, {std::move(label), std::move(origin)},
               [this](result<json> out) { answer.emplace(std::move(out)); });
    ASSERT_TRUE(answer) << "no reply";
  }
};

TEST_F(RouterTest, RoutesToTheHandlerWithCallerAndArgs) {
  r.add("app", "version", [](const invocation &inv) {
    inv.reply(json{{"label", inv.from.label}, {"args", inv.args}});
  });
  call(R"({"service":"app","command":"version","args":{"a":1}})", "positions-mini");
  ASSERT_TRUE(*answer);
  EXPECT_EQ(answer->value()["label"], "positions-mini");
  EXPECT_EQ(answer->value()["args"]["a"], 1);
}

TEST_F(RouterTest, RejectsWithAClearText) {
  // This handler exists but the capability doesn't grant dialog.message, so the refusal below
  // can't come from a missing handler.
  r.add("dialog", "message", [](const invocation &inv) { inv.reply(json("Ok")); });
  add_own_commands(r);
  // The order of checks shows in the tray.new rows: from main it is granted but has no handler and
  // gives unavailable, while from popup the same call gives not_allowed, so permission is judged
  // first. A name the router doesn't know, such as window.explode, gives unknown_command rather
  // than a refusal.
  const struct {
    std::string_view name, raw, label, origin;
    errc want;
    std::string_view text;
  } cases[] = {
      {"malformed", R"({"command":"x"})", "main", "torvane://localhost", errc::bad_message,
       "malformed bridge message: missing key `service`"},
      {"unknown own command", R"({"service":null,"command":"rm_rf","args":{}})", "main",
       "torvane://localhost", errc::unknown_command, "command rm_rf not found"},
      {"unknown service command", R"({"service":"window","command":"explode","args":{}})", "main",
       "torvane://localhost", errc::unknown_command, "command window.explode not found"},
      {"refused even with a handler", R"({"service":"dialog","command":"message","args":{}})",
       "main", "torvane://localhost", errc::not_allowed,
       "dialog.message not allowed: not granted by capability \"default\""},
      {"granted but not provided", R"({"service":"tray","command":"new","args":{}})", "main",
       "torvane://localhost", errc::unavailable, "tray.new is not available in the Linux shell"},
      {"unknown window", R"({"service":"tray","command":"new","args":{}})", "popup",
       "torvane://localhost", errc::not_allowed,
       "tray.new not allowed: window \"popup\" has no capability"},
      {"own command from a foreign page",
       R"({"service":null,"command":"write_text_file","args":{"path":"/tmp/x","content":""}})",
       "main", "https://example.com", errc::not_allowed,
       "write_text_file not allowed: the page https://example.com is not one of the program's own "
       "pages"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    call(c.raw, std::string{c.label}, std::string{c.origin});
    ASSERT_FALSE(*answer);
    EXPECT_EQ(answer->err().code, c.want);
    EXPECT_EQ(answer->err().message, c.text);
  }
}

TEST_F(RouterTest, AThrowingHandlerAnswersAnError) {
  r.add("app", "name", [](const invocation &inv) {
    // For a missing key at() throws, so the reply below is never reached and the router itself has
    // to turn the exception into an answer.
    static_cast<void>(inv.args.at("missing"));
    inv.reply(json{});
  });
  call(R"({"service":"app","command":"name","args":{}})");
  ASSERT_FALSE(*answer);
  EXPECT_EQ(answer->err().code, errc::failed);
}

TEST_F(RouterTest, OwnCommandNeedsNoGrant) {
  add_own_commands(r);
  // No capability lists this label, yet the call gets through because its page origin is the
  // program's own. The path is left out on purpose, so the command fails on its arguments and has
  // no file to write.
  call(R"({"service":null,"command":"write_text_file","args":{"content":""}})", "any-label");
  ASSERT_FALSE(*answer);
  // The command itself ran and judged its arguments: the window was not refused.
  EXPECT_EQ(answer->err().code, errc::bad_argument);
}

} // namespace
} // namespace torvane
