#include "assets/asset_table.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace torvane {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_all(const fs::path &file) {
  std::ifstream in{file, std::ios::binary};
  return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
}

TEST(AssetTable, ServesEveryBuiltFileByteForByte) {
  const asset_table table{embedded_files()};
  const fs::path dist{TORVANE_DIST_DIR};
  std::size_t files = 0;
  for (const auto &entry : fs::recursive_directory_iterator{dist}) {
    if (!entry.is_regular_file()) {
      continue;
    }
    ++files;
    const auto key = "/" + fs::relative(entry.path(), dist).generic_string();
    SCOPED_TRACE(key);
    const auto served = table.load(key);
    ASSERT_TRUE(served);
    EXPECT_EQ(served.value().bytes, read_all(entry.path()));
  }
  EXPECT_EQ(table.files().size(), files);
  ASSERT_TRUE(table.find("/index.html"));
}

TEST(AssetTable, ContentTypeFollowsTheExtension) {
  const asset_table table{embedded_files()};
  EXPECT_EQ(table.load("/index.html").value().content_type, "text/html");
  for (const auto &file : table.files()) {
    if (file.key.ends_with(".js")) {
      EXPECT_EQ(table.load(file.key).value().content_type, "text/javascript") << file.key;
    }
  }
  EXPECT_EQ(content_type_for("/assets/index-x.css"), "text/css");
  EXPECT_EQ(content_type_for("/assets.js/readme"), "application/octet-stream");
  EXPECT_EQ(content_type_for("/noextension"), "application/octet-stream");
}

TEST(AssetTable, AnythingButAnExactKeyIsNotFound) {
  const asset_table table{embedded_files()};
  const std::string_view paths[] = {
      "",
      "/",
      "index.html",
      "/INDEX.HTML",
      "//index.html",
      "/./index.html",
      "/assets/../index.html",
      "/../index.html",
      "/..%2Findex.html",
      "/assets%2F..%2Findex.html",
      "%2Findex.html",
      "/index.html?x=1",
      "/index.html#top",
      "/index.html/",
      "/index.html\\",
      "/etc/passwd",
  };
  for (const auto path : paths) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(table.find(path));
    const auto served = table.load(path);
    ASSERT_FALSE(served);
    EXPECT_EQ(served.err().code, errc::not_found);
  }
}

TEST(AssetTable, CorruptStreamIsAnErrorNotGarbage) {
  static constexpr std::uint8_t junk[] = {0xff, 0xff, 0xff, 0xff};
  const embedded_file files[] = {{"/a.js", junk, 10}};
  const asset_table table{files};
  const auto served = table.load("/a.js");
  ASSERT_FALSE(served);
  EXPECT_EQ(served.err().code, errc::failed);
}

} // namespace
} // namespace torvane
