/*
 * Drives the event commands through a router, with messages in the form a page would send, and
 * checks who receives what. A listen call ties a window and channel to an event name in the hub;
 * an emit goes from the hub through the port to the fixture's list of deliveries. Some tests also
 * call the hub directly, to emit or to drop a window.
 */
#include "events/event_commands.hpp"
#include "events/event_hub.hpp"

#include <gtest/gtest.h>
#include <optional>

namespace torvane {
namespace {

using nlohmann::json;

struct EventsTest : ::testing::Test {
  std::vector<std::pair<std::string, json>> seen; // window label, delivered message
  // Tasks run at once, so deliveries are in `seen` by the time an emit returns and the tests need
  // no waiting.
  channel_port port{[](task t) { t(); },
                    [this](const std::string &label, std::uint64_t, std::uint64_t,
                           const json &message) { seen.emplace_back(label, message); }};
  event_hub hub;
  router r{capability{"default", {"main", "positions-mini"}, {"torvane://localhost"}}};

  EventsTest() { add_event_commands(r, hub, port); }

  // Sends the command as JSON text and returns its reply. The reply has to come before dispatch
  // returns, since `answer` is read right after.
  result<json> call(std::string_view command, const json &args, std::string label = "main") {
    std::optional<result<json>> answer;
    r.dispatch(json{{"service", "event"}, {"command", command}, {"args", args}}.dump(),
               {std::move(label), "torvane://localhost"},
               [&](result<json> out) { answer.emplace(std::move(out)); });
    return std::move(*answer);
  }
  // Returns the id that `unlisten` expects as `eventId`.
  std::uint64_t listen(std::string_view event, std::string label, int channel) {
    return call("listen", {{"event", event}, {"handler", {{"__channel__", channel}}}}, label)
        .value()
        .get<std::uint64_t>();
  }
};

TEST_F(EventsTest, EmitReachesListenersInEveryWindow) {
  // Both windows use channel 1, so the window label has to tell the two deliveries apart.
  listen("zq:focus-symbol", "main", 1);
  listen("zq:focus-symbol", "positions-mini", 1);
  listen("other", "main", 2);
  ASSERT_TRUE(call("emit", {{"event", "zq:focus-symbol"}, {"payload", "CN.SHFE.au2610"}},
                   "positions-mini"));
  ASSERT_EQ(seen.size(), 2U);
  EXPECT_EQ(seen[0].first, "main");
  EXPECT_EQ(seen[1].first, "positions-mini");
  EXPECT_EQ(seen[0].second["event"], "zq:focus-symbol");
  EXPECT_EQ(seen[0].second["payload"], "CN.SHFE.au2610");
}

TEST_F(EventsTest, ADeeplyNestedPayloadIsRefusedAndReachesNoOne) {
  listen("deep", "main", 1);
  // Written as text instead of through `call`, because dumping a JSON value 100,000 levels deep
  // would recurse as deep.
  const std::string nested(100'000, '[');
  const auto raw = R"({"service":"event","command":"emit","args":{"event":"deep","payload":)" +
                   nested + std::string(nested.size(), ']') + "}}";
  std::optional<result<json>> answer;
  r.dispatch(raw, {"main", "torvane://localhost"},
             [&](result<json> out) { answer.emplace(std::move(out)); });
  ASSERT_TRUE(answer);
  ASSERT_FALSE(*answer);
  EXPECT_EQ(answer->err().code, errc::bad_argument);
  EXPECT_TRUE(seen.empty());
}

TEST_F(EventsTest, EmitToReachesOneWindow) {
  listen("tick", "main", 1);
  listen("tick", "positions-mini", 1);
  ASSERT_TRUE(call("emit_to", {{"target", "positions-mini"}, {"event", "tick"}, {"payload", 1}}));
  ASSERT_EQ(seen.size(), 1U);
  EXPECT_EQ(seen[0].first, "positions-mini");
}

TEST_F(EventsTest, UnlistenRemovesOnlyTheCallersOwnListener) {
  const auto mine = listen("tick", "main", 1);
  // The call from the wrong window succeeds but removes nothing, so the first emit is still
  // delivered. After the owner's call the second emit adds nothing and the count stays at 1.
  ASSERT_TRUE(call("unlisten", {{"event", "tick"}, {"eventId", mine}}, "positions-mini"));
  hub.emit("tick", 1);
  EXPECT_EQ(seen.size(), 1U);
  ASSERT_TRUE(call("unlisten", {{"event", "tick"}, {"eventId", mine}}, "main"));
  hub.emit("tick", 2);
  EXPECT_EQ(seen.size(), 1U);
}

TEST_F(EventsTest, ForgetWindowDropsItsListeners) {
  listen("tick", "main", 1);
  listen("tick", "positions-mini", 1);
  hub.forget_window("main");
  hub.emit("tick", nullptr);
  ASSERT_EQ(seen.size(), 1U);
  EXPECT_EQ(seen[0].first, "positions-mini");
}

TEST_F(EventsTest, RejectsBadArguments) {
  const struct {
    std::string_view name, command;
    json args;
  } cases[] = {
      {"bad event name", "emit", {{"event", "a b"}}},
      {"empty event name", "emit", {{"event", ""}}},
      {"unknown key", "emit", {{"event", "x"}, {"to", "main"}}},
      {"no handler", "listen", {{"event", "x"}}},
      {"handler not a channel", "listen", {{"event", "x"}, {"handler", 5}}},
      {"no target", "emit_to", {{"event", "x"}}},
      {"id not a number", "unlisten", {{"event", "x"}, {"eventId", "1"}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = call(c.command, c.args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.err().code, errc::bad_argument);
  }
  // The failed `listen` calls must not leave a listener behind.
  EXPECT_EQ(hub.listener_count(), 0U);
}

} // namespace
} // namespace torvane
