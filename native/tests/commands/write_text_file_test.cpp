/*
 * Runs the write command against real files in a temporary folder and reads the result back. The
 * fixture makes a new folder before each test and deletes it afterwards, so tests do not see one
 * another's files. The cases cover exact bytes, truncation, permissions, bad arguments and errors
 * from the system.
 */
#include "commands/write_text_file.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace torvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class WriteTextFile : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable string, which then holds the real
    // folder name.
    std::string pattern = (fs::temp_directory_path() / "write-text-file-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
  }
  void TearDown() override { fs::remove_all(m_dir); }

  [[nodiscard]] std::string path(std::string_view name) const { return (m_dir / name).string(); }

  static std::string read(const std::string &file) {
    std::ifstream in{file, std::ios::binary};
    return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
  }
  static void put(const std::string &file, std::string_view text) {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the command runs.
    std::ofstream{file, std::ios::binary} << text;
  }

  fs::path m_dir;
};

TEST_F(WriteTextFile, WritesCrlfAndChineseByteForByte) {
  const std::string text = "# 日报\r\n\r\n- 黄金 +1.2%\r\n末行无换行";
  ASSERT_TRUE(write_text_file({{"path", path("r.md")}, {"content", text}}));
  EXPECT_EQ(read(path("r.md")), text);
}

TEST_F(WriteTextFile, EmptyContentCreatesOrEmptiesTheFile) {
  ASSERT_TRUE(write_text_file({{"path", path("new.md")}, {"content", ""}}));
  EXPECT_TRUE(fs::exists(path("new.md")));
  EXPECT_EQ(fs::file_size(path("new.md")), 0U);

  put(path("old.md"), "previous text");
  ASSERT_TRUE(write_text_file({{"path", path("old.md")}, {"content", ""}}));
  EXPECT_EQ(fs::file_size(path("old.md")), 0U);
}

TEST_F(WriteTextFile, OverwritingALongerFileLeavesOnlyTheNewText) {
  put(path("f.md"), "a much longer text than the new one\nwith a second line\n");
  ASSERT_TRUE(write_text_file({{"path", path("f.md")}, {"content", "short"}}));
  EXPECT_EQ(read(path("f.md")), "short");
}

TEST_F(WriteTextFile, ExistingFileKeepsItsPermissions) {
  put(path("p.md"), "x");
  // Under the common umask 022 a newly created file would get 0644, so 0600 tells writing into the
  // old file apart from replacing it with a new one.
  fs::permissions(path("p.md"), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(write_text_file({{"path", path("p.md")}, {"content", "y"}}));
  EXPECT_EQ(fs::status(path("p.md")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(WriteTextFile, ExtraArgumentsAreIgnored) {
  ASSERT_TRUE(write_text_file({{"path", path("x.md")}, {"content", "ok"}, {"mode", 7}}));
  EXPECT_EQ(read(path("x.md")), "ok");
}

TEST_F(WriteTextFile, SystemFailuresUseTheTemplate) {
  // The message is fixed text around the path as given, which is why the empty path leaves two
  // spaces in a row.
  const struct {
    std::string_view name;
    std::string file;
    std::string want;
  } cases[] = {
      {"missing folder", path("no-such-dir/r.md"),
       "写入 " + path("no-such-dir/r.md") + " 失败：No such file or directory (os error 2)"},
      {"a folder", m_dir.string(),
       "写入 " + m_dir.string() + " 失败：Is a directory (os error 21)"},
      {"empty path", "", "写入  失败：No such file or directory (os error 2)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = write_text_file({{"path", c.file}, {"content", "text"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.err().code, errc::failed);
    EXPECT_EQ(r.err().message, c.want);
  }
  // Missing parent folders are not created.
  EXPECT_FALSE(fs::exists(path("no-such-dir")));
}

TEST_F(WriteTextFile, NulInThePathIsRefusedBeforeAnyFileIsTouched) {
  // The explicit length 5 keeps the leading NUL, where a plain C string would end. A system call
  // would likewise stop there and write to `a`, so the folder must still be empty afterwards.
  const std::string file = path("a") + std::string{"\0b.md", 5};
  const auto r = write_text_file({{"path", file}, {"content", "text"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.err().message, "写入 " + file + " 失败：file name contained an unexpected NUL byte");
  EXPECT_TRUE(fs::is_empty(m_dir));
}

TEST_F(WriteTextFile, BadArgumentsTouchNoFile) {
  put(path("keep.md"), "keep");
  // `names` is the argument that the message has to mention. Several cases point at keep.md, to
  // show that a bad `content` is noticed before the file is emptied.
  const struct {
    std::string_view name;
    json args;
    std::string_view names;
  } cases[] = {
      {"no path", {{"content", "x"}}, "`path`"},
      {"path not a string", {{"path", 5}, {"content", "x"}}, "`path`"},
      {"no content", {{"path", path("keep.md")}}, "`content`"},
      {"content not a string", {{"path", path("keep.md")}, {"content", nullptr}}, "`content`"},
      {"content an array",
       {{"path", path("keep.md")}, {"content", json::array({"x"})}},
       "`content`"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = write_text_file(c.args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.err().code, errc::bad_argument);
    EXPECT_NE(r.err().message.find(c.names), std::string::npos) << r.err().message;
    EXPECT_NE(r.err().message.find("write_text_file"), std::string::npos);
  }
  EXPECT_EQ(read(path("keep.md")), "keep");
  EXPECT_EQ(std::distance(fs::directory_iterator{m_dir}, fs::directory_iterator{}), 1);
}

TEST_F(WriteTextFile, NoWritePermissionIsReported) {
  // Root bypasses the permission bits, so the write would succeed.
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root may write anywhere";
  }
  // Without the write bit no file can be created in the folder; the execute bit stays so that
  // names in it can still be looked up.
  fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
  const auto r = write_text_file({{"path", path("r.md")}, {"content", "x"}});
  // Restored before the assertions, since a failed ASSERT leaves the test at once and TearDown
  // still has to clear the folder.
  fs::permissions(m_dir, fs::perms::owner_all);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.err().message.ends_with("Permission denied (os error 13)"));
}

} // namespace
} // namespace torvane
