/*
 * Takes a package through staging and installing on a real folder and checks what is left there
 * afterwards. The helper stage_and_install runs the steps in their required order: create the
 * staged file beside the program, write it, finish it, keep it, install it. The tests then cover a
 * replaced program, a staged file that was never kept, and failures at the rename, at a bad path
 * and at a read-only folder. Listing the folder shows whether a staged file was left behind.
 */
#include "package_file.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace torvane::update {
namespace {

using namespace testing;

// True only if owner, group and others may all execute the file; a file that cannot be examined
// counts as not executable.
bool is_executable(const fs::path &file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 && (st.st_mode & 0111) == 0111;
}

result<void> stage_and_install(const fs::path &program, std::string_view content) {
  auto staged = staged_package::create_beside(program);
  if (!staged) {
    return staged.err();
  }
  // One write must take the whole content, and a smaller count is reported as an error. Any early
  // return here drops the unkept staged file, which deletes it.
  if (::write(staged.value().fd(), content.data(), content.size()) !=
      static_cast<ssize_t>(content.size())) {
    return error{errc::io, "short write"};
  }
  if (auto done = staged.value().finish(); !done) {
    return done;
  }
  // After keep() the staged object no longer deletes the file, so from here on install_package has
  // to clean up when it fails.
  return install_package(std::move(staged).value().keep(), program);
}

TEST(InstallPackage, ReplacesTheProgramWithARunnableFile) {
  const temp_dir dir;
  const auto program = dir / "workbench-torvane";
  write_file(program, "old program");
  // Takes the execute bits from the old program, so the installed one cannot have got them from
  // there.
  fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write);

  const auto r = stage_and_install(program, "new program");
  ASSERT_TRUE(r) << r.err().message;
  EXPECT_EQ(read_file(program), "new program");
  EXPECT_TRUE(is_executable(program));
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"workbench-torvane"});
}

TEST(InstallPackage, AStagedPackageLeftUnkeptIsDeleted) {
  const temp_dir dir;
  const auto program = dir / "workbench-torvane";
  write_file(program, "old program");
  {
    auto staged = staged_package::create_beside(program);
    ASSERT_TRUE(staged);
    EXPECT_EQ(staged.value().path().parent_path(), dir.path());
    // The old program and the staged file; the closing brace below then has to remove the second.
    EXPECT_EQ(list_dir(dir.path()).size(), 2U);
  }
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"workbench-torvane"});
}

TEST(InstallPackage, FailureKeepsTheOldProgramAndDeletesThePackage) {
  const temp_dir dir;
  // A folder where the program should be: the rename over it fails after staging succeeded.
  const auto program = dir / "workbench-torvane";
  // The inner folder also shows that the failed rename left the contents alone.
  fs::create_directories(program / "keep");
  const auto r = stage_and_install(program, "new program");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.err().code, errc::io);
  EXPECT_TRUE(fs::is_directory(program / "keep"));
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"workbench-torvane"});
}

TEST(InstallPackage, AFolderThatIsAFileIsRefused) {
  const temp_dir dir;
  write_file(dir / "bin", "a file, not a folder");
  const auto r = stage_and_install(dir / "bin" / "workbench-torvane", "new program");
  ASSERT_FALSE(r);
  EXPECT_NE(r.err().message.find("Not a directory"), std::string::npos) << r.err().message;
  EXPECT_EQ(read_file(dir / "bin"), "a file, not a folder");
}

TEST(InstallPackage, ReadOnlyFolderSaysPermissionDenied) {
  // As root, the repeated run does the test and this one ends here. In that run the user is no
  // longer root, so the call answers false.
  if (rerun_as_nobody_if_root()) {
    return;
  }
  const temp_dir dir;
  const auto program = dir / "workbench-torvane";
  write_file(program, "old program");
  fs::permissions(dir.path(), fs::perms::owner_write, fs::perm_options::remove);
  const auto r = stage_and_install(program, "new program");
  // Restored before the checks, since a failing ASSERT returns at once and the temp folder could
  // not be emptied without write permission.
  fs::permissions(dir.path(), fs::perms::owner_write, fs::perm_options::add);

  ASSERT_FALSE(r);
  EXPECT_EQ(r.err().code, errc::permission_denied);
  EXPECT_NE(r.err().message.find("permission denied"), std::string::npos) << r.err().message;
  EXPECT_EQ(read_file(program), "old program");
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"workbench-torvane"});
}

} // namespace
} // namespace torvane::update
