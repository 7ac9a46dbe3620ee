/*
 * Drives the updater commands as a page would: a JSON call goes into the real router, reaches the
 * update service, and the reply comes back through the task queue. A local HTTPS server supplies
 * the manifest and the package, while download events arrive separately through the channel port
 * and are collected by channel and index. Nothing is answered until the queue is run, so each call
 * pumps it until its callback has fired. A restart is only counted, which lets a test go through a
 * complete install.
 */
#include "test_support.hpp"
#include "update_commands.hpp"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

namespace torvane::update {
namespace {

using namespace testing;
using json = nlohmann::json;

constexpr std::string_view origin = "torvane://localhost";

// The page's calls through the real router, with a local HTTPS server behind the service.
class UpdateCommands : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(m_dir / "key");
    fs::create_directories(m_dir / "install");
    m_program = m_dir / "install" / "workbench-torvane";
    write_file(m_program, "old program");
    // The signature is made over a file with the same bytes that the server hands out, so the
    // served package verifies.
    const auto signed_copy = m_dir / "pkg";
    write_file(signed_copy, "new program");
    const auto signature = m_key.sign(signed_copy, true);
    m_server.serve("downloads/pkg", "new program");
    m_server.serve("downloads/latest.json",
                   json{{"version", "0.2.0"},
                        {"notes", "修复若干问题"},
                        {"platforms",
                         {{"linux-x86_64",
                           {{"url", m_server.url("downloads/pkg")}, {"signature", signature}}}}}}
                       .dump());

    auto service = std::make_shared<update_service>(
        update_settings{.endpoints = {m_server.url("downloads/latest.json")},
                        .pubkey = m_key.configured(),
                        .current_version = "0.1.98",
                        .platform = "linux-x86_64",
                        .program = m_program,
                        .https = {.ca_file = m_server.ca_file()}},
        m_loop.poster(), [this] { ++m_restarts; });
    // The fixture keeps no pointer to the service, so tests can reach it only through routed
    // commands.
    add_update_commands(m_router, m_channels, service, m_loop.poster());
  }

  // Sends one call from the main window and runs the loop until it is answered.
  result<json> call(std::string_view command, const json &args) {
    // The reply is written into a local of this call, so the loop has to run here until the
    // callback has filled it.
    std::optional<result<json>> got;
    m_router.dispatch(json{{"service", "updater"}, {"command", command}, {"args", args}}.dump(),
                      caller{"main", std::string{origin}},
                      [&](result<json> r) { got.emplace(std::move(r)); });
    EXPECT_TRUE(m_loop.run_until([&] { return got.has_value(); }));
    return std::move(*got);
  }

  // Declaration order matters: the key and the server are built inside this folder, and the
  // channel port below needs the queue. Destruction runs the other way, so the folder outlives its
  // users.
  temp_dir m_dir;
  minisign_key m_key{m_dir / "key"};
  https_test_server m_server{m_dir.path()};
  fs::path m_program;
  task_queue m_loop;
  // Channel messages as the page receives them: by channel id, in index order.
  std::map<std::uint64_t, std::map<std::uint64_t, json>> m_delivered;
  channel_port m_channels{m_loop.poster(),
                          [this](const std::string &, std::uint64_t id, std::uint64_t index,
                                 const json &message) { m_delivered[id][index] = message; }};
  router m_router{capability{"default", {"main", "positions-mini"}, {std::string{origin}}}};
  int m_restarts = 0;
};

// Each case must fail with a message that names the offending argument. Where two arguments are
// given, the other one is valid: with a timeout of 20000 beside "headers", the message can only be
// about the unknown key.
TEST_F(UpdateCommands, RejectsMalformedArguments) {
  const struct {
    std::string_view command;
    json args;
    std::string_view words;
  } cases[] = {
      {"check", {{"timeout", "20000"}}, "timeout"},
      {"check", {{"timeout", -1}}, "timeout"},
      {"check", {{"timeout", 20000}, {"headers", json::object()}}, "headers"},
      {"download_and_install", json::object(), "onEvent"},
      {"download_and_install", {{"onEvent", 7}}, "onEvent"},
      {"download", {{"onEvent", {{"__channel__", 1}}}, {"timeout", 1.5}}, "timeout"},
      {"install", {{"force", true}}, "force"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.args.dump());
    const auto r = call(c.command, c.args);
    ASSERT_FALSE(r);
    EXPECT_NE(r.err().message.find(c.words), std::string::npos) << r.err().message;
  }
  // Checked once after all the cases, since no rejected call may have touched the program.
  EXPECT_EQ(read_file(m_program), "old program");
}

TEST_F(UpdateCommands, ChecksDownloadsThroughTheChannelAndInstalls) {
  // A download depends on an earlier successful check; with no release found, the command is
  // rejected.
  const auto early = call("download_and_install", {{"onEvent", {{"__channel__", 3}}}});
  ASSERT_FALSE(early) << "nothing found yet";

  const auto found = call("check", {{"timeout", 20000}});
  ASSERT_TRUE(found) << found.err().message;
  // The manifest has no pub_date, and the exact comparison shows that the reply then has no "date"
  // key either.
  EXPECT_EQ(found.value(),
            (json{{"version", "0.2.0"}, {"currentVersion", "0.1.98"}, {"body", "修复若干问题"}}));

  // Let the worker queue all it posts (three events, then its outcome) before the loop runs, so
  // the reply's place behind the channel messages does not depend on timing.
  std::optional<result<json>> done;
  m_router.dispatch(json{{"service", "updater"},
                         {"command", "download_and_install"},
                         {"args", {{"onEvent", {{"__channel__", 3}}}}}}
                        .dump(),
                    caller{"main", std::string{origin}},
                    [&](result<json> r) { done.emplace(std::move(r)); });
  ASSERT_TRUE(m_loop.wait_for_queued(4));
  ASSERT_TRUE(m_loop.run_until([&] { return done.has_value(); }));
  ASSERT_TRUE(*done) << done->err().message;
  // A default-built json is null, so success carries no value.
  EXPECT_EQ(done->value(), json{});
  // Every message is in before the promise settles.
  const std::map<std::uint64_t, json> expected{
      {0, {{"event", "Started"}, {"data", {{"contentLength", 11}}}}},
      {1, {{"event", "Progress"}, {"data", {{"chunkLength", 11}}}}},
      {2, {{"event", "Finished"}}},
  };
  // "new program" is 11 bytes, hence 11 both as the announced length and as the single chunk.
  EXPECT_EQ(m_delivered[3], expected);
  EXPECT_EQ(read_file(m_program), "new program");
  EXPECT_EQ(m_restarts, 1);
}

TEST_F(UpdateCommands, FailuresRejectWithTheServicesMessage) {
  // This replaces the good manifest from SetUp with valid JSON that lacks a release. The call also
  // leaves out the timeout, so getting the service's message shows that check accepts its absence.
  m_server.serve("downloads/latest.json", "{}");
  const auto r = call("check", json::object());
  ASSERT_FALSE(r);
  EXPECT_NE(r.err().message.find("valid release JSON"), std::string::npos) << r.err().message;
}

} // namespace
} // namespace torvane::update
