/*
 * Runs the release script as a shell command and feeds its output to the same code that reads and
 * installs updates. The first test follows one release from the built program through the manifest
 * and signature to an installed file. The second expects the script to fail and leave no output
 * folder when the program lacks the signing key's public half.
 */
#include "installer.hpp"
#include "manifest.hpp"
#include "test_support.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

namespace torvane::update {
namespace {

using namespace testing;

// The key path is where minisign_key puts its secret key when given `dir`, so a key must be made
// there before the command runs.
std::string release_command(const temp_dir &dir) {
  return std::string{TORVANE_REPO_DIR} + "/scripts/release --key " +
         (dir / "minisign.key").string() + " --url https://updates.example/downloads/ --notes " +
         (dir / "notes.md").string() + " --program " + (dir / "program").string() + " --out " +
         (dir / "out").string();
}

TEST(ReleaseScript, ProducesWhatTheServiceAccepts) {
  const temp_dir dir;
  const minisign_key key{dir.path()};
  // A built program carries its key among its constants.
  const auto program = "the new program\n" + key.configured() + "\n";
  write_file(dir / "program", program);
  write_file(dir / "notes.md", "修复若干问题\n");
  run(release_command(dir));

  const auto m = parse_manifest(read_file(dir / "out" / "latest.json"));
  ASSERT_TRUE(m) << m.err().message;
  EXPECT_EQ(m.value().notes, "修复若干问题");
  const auto &release = m.value().platforms.at(std::string{current_platform()});
  // The version is taken from the manifest, as the test does not choose it; the URL, the signature
  // file and the trusted comment must then all agree with this name.
  const auto name =
      "workbench-torvane-" + m.value().version + "-" + std::string{current_platform()};
  EXPECT_EQ(release.url, "https://updates.example/downloads/" + name);
  EXPECT_EQ(release.signature, read_file(dir / "out" / (name + ".minisig")));

  // The hosted package installs with the key it was signed with.
  const auto installed = dir / "installed";
  write_file(installed, "old program");
  // Installs from a copy, because a successful install moves the package away.
  fs::copy_file(dir / "out" / name, dir / "staged");
  const auto r = verify_and_install(dir / "staged", release.signature, key.configured(),
                                    {.version = m.value().version, .file = name}, installed);
  ASSERT_TRUE(r) << r.err().message;
  EXPECT_EQ(read_file(installed), program);
}

TEST(ReleaseScript, RefusesAProgramThatDoesNotCarryTheKey) {
  const temp_dir dir;
  const minisign_key key{dir.path()};
  // A second folder keeps the other pair from overwriting the first, whose key signs.
  const temp_dir other_dir;
  const minisign_key other{other_dir.path()};
  write_file(dir / "notes.md", "修复若干问题\n");
  for (const auto &program : {std::string{"a program built without a key"},
                              "a program with another key " + other.configured()}) {
    SCOPED_TRACE(program);
    write_file(dir / "program", program);
    // Calls the shell directly because run() would fail the test on the non-zero exit that is
    // wanted here.
    const int status = std::system((release_command(dir) + " 2>/dev/null").c_str());
    EXPECT_NE(status, 0);
    // Also keeps the rows independent: an output folder left by the first would spoil the second.
    EXPECT_FALSE(fs::exists(dir / "out")) << "something was released";
  }
}

} // namespace
} // namespace torvane::update
