/*
 * Exercises the update service from manifest check through signature verification and download to
 * replacing the program file. One HTTPS server and two signing keys serve the whole suite, while
 * each test gets its own program folder, queue, event list and restart counter. A test publishes a
 * release, builds a service from possibly altered settings, then runs the queue until the callback
 * reports. What the server was last told to serve stays in place between cases and tests, so each
 * one must set up the responses it relies on.
 */
#include "test_support.hpp"
#include "update_service.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace torvane::update {
namespace {

using namespace testing;
using namespace std::chrono_literals;

constexpr std::string_view manifest_path = "downloads/latest.json";
constexpr std::string_view package_path = "downloads/workbench-torvane-0.2.0-linux-x86_64";

// Builds a manifest for a single platform, the same one the settings ask for. The signature
// travels inside it, so a test can pair any signature with any package.
std::string manifest(std::string_view version, std::string_view url, std::string_view signature) {
  return nlohmann::json{
      {"version", version},
      {"notes", "修复若干问题"},
      {"pub_date", "2026-12-01T08:00:00Z"},
      {"platforms", {{"linux-x86_64", {{"url", url}, {"signature", signature}}}}},
  }
      .dump();
}

// The whole road against a local HTTPS server with a CA made for the test.
class UpdateRoad : public ::testing::Test {
protected:
  // Built once for the suite. The two keys live in separate subfolders so that their files cannot
  // collide; settings() configures only s_key, which makes s_other a valid signer that the service
  // does not accept.
  static void SetUpTestSuite() {
    s_dir = std::make_unique<temp_dir>();
    s_server = std::make_unique<https_test_server>(s_dir->path());
    fs::create_directories(*s_dir / "key");
    s_key = std::make_unique<minisign_key>(*s_dir / "key");
    fs::create_directories(*s_dir / "other");
    s_other = std::make_unique<minisign_key>(*s_dir / "other");
  }
  // The folder goes last because the server and both keys were created inside it.
  static void TearDownTestSuite() {
    s_server.reset();
    s_key.reset();
    s_other.reset();
    s_dir.reset();
  }

  void SetUp() override {
    m_program = m_dir / "workbench-torvane";
    write_file(m_program, "old program");
  }

  // A working configuration that tests copy and then spoil one field at a time. It refers to the
  // shared server and key, so it is usable only after the suite set-up.
  update_settings settings() const {
    return {.endpoints = {s_server->url(manifest_path)},
            .pubkey = s_key->configured(),
            .current_version = "0.1.98",
            .platform = "linux-x86_64",
            .program = m_program,
            .https = {.ca_file = s_server->ca_file()}};
  }

  // Publishes `content` as the package of release `version` (0.2.0 unless given), signed by
  // `signer` for `signed_version` (the release's own unless given), and its manifest.
  void publish(std::string_view content, const minisign_key &signer, bool with_length = true,
               std::string_view version = "0.2.0", std::string_view signed_version = "") {
    // Signing happens outside m_dir, because tests list that folder and expect the program to be
    // its only entry.
    const auto staged = m_sign_dir / "package";
    write_file(staged, content);
    // The signed comment binds the signature to a version and a file name. With version 0.2.0 and
    // signed_version 0.1.5, the manifest offers 0.2.0 while its signature speaks of 0.1.5.
    const auto signature =
        signer.sign(staged, true,
                    release_comment(signed_version.empty() ? version : signed_version,
                                    fs::path{package_path}.filename().string()));
    s_server->serve(package_path, content, 200, with_length);
    s_server->serve(manifest_path, manifest(version, s_server->url(package_path), signature));
  }

  std::unique_ptr<update_service> make_service(update_settings s) {
    return std::make_unique<update_service>(std::move(s), m_loop.poster(),
                                            [this] { ++m_restarts; });
  }

  // Turns the asynchronous check into a plain call by running the queue until the callback fires.
  // An empty optional inside a successful result means that there is no update, which is different
  // from an error.
  result<std::optional<update_info>> check(update_service &service,
                                           std::chrono::milliseconds timeout = 5s) {
    std::optional<result<std::optional<update_info>>> got;
    service.check(timeout, [&](auto r) { got.emplace(std::move(r)); });
    EXPECT_TRUE(m_loop.run_until([&] { return got.has_value(); }));
    return std::move(*got);
  }

  // The zero default is used by downloads that succeed, so it does not mean an immediate time-out.
  // Events are appended to m_events and never cleared here; a test that downloads repeatedly must
  // clear them itself.
  result<void> download_and_install(update_service &service,
                                    std::chrono::milliseconds timeout = 0ms) {
    std::optional<result<void>> got;
    service.download_and_install(
        timeout, [&](const download_event &e) { m_events.push_back(e); },
        [&](result<void> r) { got.emplace(std::move(r)); });
    EXPECT_TRUE(m_loop.run_until([&] { return got.has_value(); }));
    return std::move(*got);
  }

  // The directory listing catches partial downloads or backups left beside the program, which
  // comparing the program's content alone would miss.
  void expect_old_program_only() const {
    EXPECT_EQ(read_file(m_program), "old program");
    EXPECT_EQ(list_dir(m_dir.path()), std::vector<std::string>{"workbench-torvane"});
    EXPECT_EQ(m_restarts, 0);
  }

  static std::unique_ptr<temp_dir> s_dir;
  static std::unique_ptr<https_test_server> s_server;
  static std::unique_ptr<minisign_key> s_key;
  static std::unique_ptr<minisign_key> s_other;
  temp_dir m_dir;
  temp_dir m_sign_dir;
  fs::path m_program;
  // Services are locals of the tests, so they are destroyed before this queue and before the
  // members their callbacks write to.
  task_queue m_loop;
  std::vector<download_event> m_events;
  int m_restarts = 0;
};

std::unique_ptr<temp_dir> UpdateRoad::s_dir;
std::unique_ptr<https_test_server> UpdateRoad::s_server;
std::unique_ptr<minisign_key> UpdateRoad::s_key;
std::unique_ptr<minisign_key> UpdateRoad::s_other;

TEST_F(UpdateRoad, OffersNothingThatIsNotStrictlyNewer) {
  const auto service = make_service(settings());
  for (const std::string_view version : {"0.1.98", "0.1.97", "0.1.98-rc.1", "0.0.999"}) {
    SCOPED_TRACE(version);
    publish("package", *s_key, true, version);
    const auto r = check(*service);
    ASSERT_TRUE(r) << r.err().message;
    EXPECT_FALSE(r.value());
  }
  // A 204 has no body to parse and must count as "no update", not as a broken manifest.
  s_server->serve(manifest_path, "", 204);
  const auto r = check(*service);
  ASSERT_TRUE(r) << r.err().message;
  EXPECT_FALSE(r.value());
}

TEST_F(UpdateRoad, FindsANewerRelease) {
  publish("package", *s_key);
  const auto service = make_service(settings());
  const auto r = check(*service);
  ASSERT_TRUE(r) << r.err().message;
  ASSERT_TRUE(r.value());
  // The page sees other names than the manifest uses: notes becomes body and pub_date becomes
  // date, while currentVersion comes from the settings.
  EXPECT_EQ(nlohmann::json(*r.value()), (nlohmann::json{{"version", "0.2.0"},
                                                        {"currentVersion", "0.1.98"},
                                                        {"date", "2026-12-01T08:00:00Z"},
                                                        {"body", "修复若干问题"}}));
}

// Different causes share one message: a 404, a refused connection and an unknown CA all read like
// a bad manifest. Only the time-out and the plain HTTP endpoint have words of their own here.
TEST_F(UpdateRoad, CheckFailuresCarryThePagesWords) {
  // Declared outside the table so that the port stays held while the cases run.
  const silent_port silent;
  const struct {
    std::string_view name;
    std::function<void(update_settings &)> setup;
    std::string_view words;
  } cases[] = {
      {"bad manifest", [](auto &) { s_server->serve(manifest_path, R"({"version":"0.2.0"})"); },
       "valid release JSON"},
      {"not JSON", [](auto &) { s_server->serve(manifest_path, "<html>oops</html>"); },
       "valid release JSON"},
      {"HTTP error", [](auto &) { s_server->serve(manifest_path, "gone", 404); },
       "valid release JSON"},
      {"time-out",
       [&](auto &s) {
         s.endpoints = {"https://127.0.0.1:" + std::to_string(silent.port()) + "/latest.json"};
       },
       "timed out"},
      {"unreachable server",
       [](auto &s) {
         s.endpoints = {"https://127.0.0.1:" + std::to_string(closed_port()) + "/latest.json"};
       },
       "valid release JSON"},
      {"certificate from no trusted CA",
       [&](auto &s) {
         // The preceding cases left a 404 at the manifest path. Publishing a good release again
         // makes the missing CA file the only reason to fail.
         publish("package", *s_key);
         s.https.ca_file.clear();
       },
       "valid release JSON"},
      {"plain HTTP endpoint", [](auto &s) { s.endpoints = {"http://127.0.0.1:1/latest.json"}; },
       "https://"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto s = settings();
    // Must run before the service is built, since the service is given the settings at
    // construction.
    c.setup(s);
    const auto service = make_service(s);
    // The short limit keeps the silent port case quick; the default would hold it for five
    // seconds.
    const auto r = check(*service, 700ms);
    ASSERT_FALSE(r);
    EXPECT_NE(r.err().message.find(c.words), std::string::npos) << r.err().message;
  }
}

TEST_F(UpdateRoad, WithoutAnEndpointOrAKeyAsksNoServer) {
  // A good release is available, so a service that did ask the server would not fail for lack of
  // one.
  publish("package", *s_key);
  const struct {
    std::string_view name;
    std::function<void(update_settings &)> setup;
  } cases[] = {
      {"no endpoint", [](auto &s) { s.endpoints.clear(); }},
      {"no key", [](auto &s) { s.pubkey.clear(); }},
      {"neither",
       [](auto &s) {
         s.endpoints.clear();
         s.pubkey.clear();
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto s = settings();
    c.setup(s);
    const auto service = make_service(s);
    std::optional<result<std::optional<update_info>>> got;
    // Calls the service directly, because the check helper runs the queue and would hide a late
    // answer. Here the callback must have fired by the time check returns.
    service->check(5s, [&](auto r) { got.emplace(std::move(r)); });
    // Answered before anything could be fetched.
    ASSERT_TRUE(got);
    ASSERT_FALSE(*got);
    EXPECT_EQ(got->err().code, errc::unavailable);
    EXPECT_EQ(got->err().message, "updates are not configured in this build");
  }
}

TEST_F(UpdateRoad, GoesThroughTheSystemProxy) {
  publish("package", *s_key);
  // Nothing listens on this port, so a request that honours the proxy fails, while one that
  // bypasses it finds the published release and succeeds.
  const auto proxy_port = std::to_string(closed_port());
  ::setenv("https_proxy", ("http://127.0.0.1:" + proxy_port).c_str(), 1);
  const auto service = make_service(settings());
  const auto r = check(*service);
  ::unsetenv("https_proxy");
  // Asserted only after the variable is unset: a failing ASSERT leaves the test at once, and the
  // proxy would then stay set for later tests in the process.
  ASSERT_FALSE(r) << "the request went around the proxy";
  // The proxy's port in the message shows that the failure came from connecting to the proxy and
  // not from something else.
  EXPECT_NE(r.err().message.find("port " + proxy_port), std::string::npos) << r.err().message;
}

TEST_F(UpdateRoad, DownloadsInOrderInstallsAndRestarts) {
  const auto content = random_bytes(300'000);
  for (const bool with_length : {true, false}) {
    SCOPED_TRACE(with_length ? "with Content-Length" : "without Content-Length");
    // The first pass has already installed the package, so without this reset the second could
    // pass without installing anything.
    write_file(m_program, "old program");
    m_events.clear();
    m_restarts = 0;
    publish(content, *s_key, with_length);
    const auto service = make_service(settings());
    ASSERT_TRUE(check(*service));
    const auto r = download_and_install(*service);
    ASSERT_TRUE(r) << r.err().message;

    ASSERT_GE(m_events.size(), 3U);
    EXPECT_EQ(m_events.front().what, download_event::kind::started);
    // When the server sends no Content-Length, the started event still comes, but with no total.
    EXPECT_EQ(m_events.front().content_length,
              with_length ? std::optional<std::uint64_t>{content.size()} : std::nullopt);
    EXPECT_EQ(m_events.back().what, download_event::kind::finished);
    std::uint64_t total = 0;
    // Skips the first and last events, which were checked above, so that everything between must
    // be progress.
    for (std::size_t i = 1; i + 1 < m_events.size(); ++i) {
      EXPECT_EQ(m_events[i].what, download_event::kind::progress);
      total += m_events[i].chunk_length;
      // The last progress event may be small because it carries the remainder. With seven events,
      // indexes 1 to 4 must reach 65536 bytes and index 5 is exempt; 300,000 bytes therefore give
      // at most five progress events.
      if (i + 2 < m_events.size()) {
        EXPECT_GE(m_events[i].chunk_length, 64U * 1024) << "small chunks are merged";
      }
    }
    EXPECT_EQ(total, content.size());

    EXPECT_EQ(read_file(m_program), content);
    struct stat st {};
    ASSERT_EQ(::stat(m_program.c_str(), &st), 0);
    // Execute permission must be set for owner, group and others, or the new program could not be
    // started by all of them.
    EXPECT_EQ(st.st_mode & 0111, 0111);
    EXPECT_EQ(list_dir(m_dir.path()), std::vector<std::string>{"workbench-torvane"});
    EXPECT_EQ(m_restarts, 1);
  }
}

TEST_F(UpdateRoad, DownloadThenInstallAsTwoSteps) {
  publish("new program", *s_key);
  const auto service = make_service(settings());
  // Install without a download is answered before the call returns, so this step does not run the
  // queue.
  std::optional<result<void>> got;
  service->install([&](result<void> r) { got.emplace(std::move(r)); });
  ASSERT_TRUE(got && !*got) << "nothing downloaded yet";

  ASSERT_TRUE(check(*service));
  got.reset();
  service->download(
      0ms, [&](const download_event &e) { m_events.push_back(e); },
      [&](result<void> r) { got.emplace(std::move(r)); });
  ASSERT_TRUE(m_loop.run_until([&] { return got.has_value(); }));
  ASSERT_TRUE(*got) << got->err().message;
  // Downloading alone neither touches the program nor restarts; both wait for install.
  EXPECT_EQ(read_file(m_program), "old program");
  EXPECT_EQ(m_restarts, 0);

  // The old answer must be cleared, or run_until would see it and stop before the install had
  // reported.
  got.reset();
  service->install([&](result<void> r) { got.emplace(std::move(r)); });
  ASSERT_TRUE(m_loop.run_until([&] { return got.has_value(); }));
  ASSERT_TRUE(*got) << got->err().message;
  EXPECT_EQ(read_file(m_program), "new program");
  EXPECT_EQ(m_restarts, 1);
}

TEST_F(UpdateRoad, FailedDownloadsInstallNothing) {
  const silent_port silent;
  const struct {
    std::string_view name;
    std::function<void()> publish;
    std::string_view words;
    // Set where the signed comment already contradicts the manifest, so the service can refuse
    // without fetching. Cases that leave it false make no claim about events.
    bool refused_before_fetch = false;
  } cases[] = {
      {"package signed by another key", [&] { publish("new program", *s_other); }, "signature"},
      {"package changed after signing",
       [&] {
         // The signature covers "new program"; the server then gets other bytes under the same
         // URL, so the mismatch can show only once the package has been fetched.
         publish("new program", *s_key);
         s_server->serve(package_path, "new programme");
       },
       "signature"},
      {"garbled signature in the manifest",
       [&] {
         publish("new program", *s_key);
         s_server->serve(manifest_path,
                         manifest("0.2.0", s_server->url(package_path), "untrusted comment: x\n"));
       },
       "signature"},
      {"an older release's package offered as this one",
       [&] { publish("old but signed", *s_key, true, "0.2.0", "0.1.5"); }, "signature", true},
      {"signed for another file",
       [&] {
         // The bytes and the key are right and only the signed file name differs, ending in
         // aarch64 instead of x86_64. This isolates the file name check.
         publish("new program", *s_key);
         write_file(m_sign_dir / "p", "new program");
         s_server->serve(
             manifest_path,
             manifest(
                 "0.2.0", s_server->url(package_path),
                 s_key->sign(m_sign_dir / "p", true,
                             release_comment("0.2.0", "workbench-torvane-0.2.0-linux-aarch64"))));
       },
       "signature", true},
      {"package missing",
       [&] {
         publish("new program", *s_key);
         s_server->serve(package_path, "not found", 404);
       },
       "Failed to fetch"},
      {"package server stalls",
       [&] {
         // The signed name "p" matches the end of the URL, so the service gets past the comment
         // check and reaches the stalled connection. The signed content is irrelevant because no
         // package ever arrives.
         write_file(m_sign_dir / "p", "x");
         const auto signature = s_key->sign(m_sign_dir / "p", true, release_comment("0.2.0", "p"));
         s_server->serve(manifest_path,
                         manifest("0.2.0",
                                  "https://127.0.0.1:" + std::to_string(silent.port()) + "/p",
                                  signature));
       },
       "timed out"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    c.publish();
    m_events.clear();
    const auto service = make_service(settings());
    // The check must succeed even with a bad signature in the manifest; refusal belongs to the
    // download step.
    ASSERT_TRUE(check(*service));
    const auto r = download_and_install(*service, 700ms);
    ASSERT_FALSE(r);
    EXPECT_NE(r.err().message.find(c.words), std::string::npos) << r.err().message;
    if (c.refused_before_fetch) {
      EXPECT_TRUE(m_events.empty()) << "the package was fetched";
    }
    // All cases share one program folder without a reset, which works because each must leave it
    // as it was.
    expect_old_program_only();
  }
}

TEST_F(UpdateRoad, ReadOnlyFolderSaysPermissionDenied) {
  // Root ignores the folder's write permission, so the test would not fail as intended. When it is
  // rerun as another user, this run has nothing left to do.
  if (rerun_as_nobody_if_root()) {
    return;
  }
  publish("new program", *s_key);
  const auto service = make_service(settings());
  const auto found = check(*service);
  ASSERT_TRUE(found && found.value());
  // Without write permission on the folder, entries can be neither created nor renamed in it, even
  // if the program file itself is writable.
  fs::permissions(m_dir.path(), fs::perms::owner_write, fs::perm_options::remove);
  const auto r = download_and_install(*service);
  // Restored before any assertion, so that an early return cannot leave the folder read-only when
  // it has to be cleaned up.
  fs::permissions(m_dir.path(), fs::perms::owner_write, fs::perm_options::add);

  ASSERT_FALSE(r);
  EXPECT_NE(r.err().message.find("permission denied"), std::string::npos) << r.err().message;
  expect_old_program_only();
}

} // namespace
} // namespace torvane::update
