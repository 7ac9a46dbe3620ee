/*
 * Exercises software_gl and software_gl_environment with inputs the cases make up. Both take the
 * environment as a lookup function, which reader builds from a map, and software_gl also takes a
 * directory, which the fixture fills with empty files under the temp directory and removes after
 * the test.
 */
#include "platform/gtk/software_gl.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace torvane::gtk {
namespace {

namespace fs = std::filesystem;

// The map moves into the returned closure, so the reader owns its data and can outlive the
// caller's temporary. A variable that is absent gives nullopt, while one set to an empty string
// gives an empty value.
env_reader reader(std::map<std::string, std::string, std::less<>> vars) {
  return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
    const auto found = vars.find(name);
    return found == vars.end() ? std::nullopt : std::optional<std::string>{found->second};
  };
}

// A /dev/dri of its own for each case, holding the given entries.
class SoftwareGl : public ::testing::Test {
protected:
  fs::path dri(const std::vector<const char *> &entries) {
    // The process id keeps concurrent test runs apart, and the counter separates directories
    // within one test: process 4242 gets torvane-dri-4242-0, then torvane-dri-4242-1.
    const auto dir = fs::temp_directory_path() /
                     ("torvane-dri-" + std::to_string(getpid()) + "-" + std::to_string(m_made++));
    fs::create_directories(dir);
    for (const char *entry : entries) {
      // The temporary stream creates an empty file and closes it at once, so only the entry's name
      // carries meaning.
      std::ofstream{dir / entry};
    }
    m_dirs.push_back(dir);
    return dir;
  }
  void TearDown() override {
    for (const auto &dir : m_dirs) {
      fs::remove_all(dir);
    }
  }

private:
  int m_made = 0;
  std::vector<fs::path> m_dirs;
};

TEST_F(SoftwareGl, TellsSoftwareFromAGpu) {
  struct row {
    const char *what;
    std::map<std::string, std::string, std::less<>> env;
    std::vector<const char *> nodes;
    // When set, nodes is ignored and the path passed on is one the fixture never creates.
    bool missing_dir;
    bool software;
  };
  const std::vector<row> rows{
      {"a GPU with its render node", {}, {"card0", "renderD128"}, false, false},
      {"a card without a render node", {}, {"card0"}, false, true},
      {"no /dev/dri at all", {}, {}, true, true},
      {"software asked for beside a GPU",
       {{"LIBGL_ALWAYS_SOFTWARE", "1"}},
       {"renderD128"},
       false,
       true},
      {"software switched off", {{"LIBGL_ALWAYS_SOFTWARE", "0"}}, {"renderD128"}, false, false},
      {"llvmpipe named as the driver",
       {{"GALLIUM_DRIVER", "llvmpipe"}},
       {"renderD128"},
       false,
       true},
      {"a hardware driver named", {{"GALLIUM_DRIVER", "radeonsi"}}, {"renderD128"}, false, false},
  };
  for (const auto &r : rows) {
    const auto dir =
        r.missing_dir ? fs::temp_directory_path() / "torvane-no-such-dri" : dri(r.nodes);
    EXPECT_EQ(software_gl(reader(r.env), dir), r.software) << r.what;
  }
}

// Any value the user gave counts as set, even "0", and drops that variable from the result. With
// both set, the list is empty.
TEST_F(SoftwareGl, LeavesWhatTheUserSetAlone) {
  EXPECT_EQ(software_gl_environment(reader({})),
            (env_list{{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"}, {"LP_NUM_THREADS", "2"}}));
  EXPECT_EQ(software_gl_environment(reader({{"LP_NUM_THREADS", "8"}})),
            (env_list{{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"}}));
  EXPECT_EQ(software_gl_environment(
                reader({{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "0"}, {"LP_NUM_THREADS", "8"}})),
            env_list{});
}

} // namespace
} // namespace torvane::gtk
