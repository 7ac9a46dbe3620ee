/*
 * Tests the table that serves embedded files out of compressed streams. The first group runs
 * against the files really embedded in the build and compares them with the build directory, their
 * order in the stream, their content types and the exact matching of keys. The second group builds
 * small streams of its own from generated text, to check loading in any order, sharing between
 * copies and threads, and errors when a stream and its table disagree.
 */
#include "assets/asset_table.hpp"

#include <algorithm>
#include <array>
#include <brotli/encode.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace torvane {
namespace {

namespace fs = std::filesystem;

// Stream-buffer iterators copy every byte, whitespace included, and binary mode prevents newline
// conversion. A file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> read_all(const fs::path &file) {
  std::ifstream in{file, std::ios::binary};
  return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
}

std::string text_of(const served_file &file) { return {file.bytes.begin(), file.bytes.end()}; }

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
  // The loop finds files missing from the table; the equal count rules out extra entries that have
  // no file on disk.
  EXPECT_EQ(table.files().size(), files);
  ASSERT_TRUE(table.find("/index.html"));
}

// The stream is decoded only as far as the files asked for reach: the document and what it
// names come first, so the first frame does not wait for the pages it does not show.
TEST(AssetTable, TheDocumentAndWhatItNamesLeadTheStream) {
  const asset_table table{embedded_files()};
  const auto page = table.load("/index.html");
  ASSERT_TRUE(page);
  const std::string document = text_of(page.value());
  std::size_t named_end = 0;
  // Starts at the maximum so that std::min takes the first offset it meets, and the final
  // comparison also holds if there are no other files.
  std::size_t others_begin = SIZE_MAX;
  std::size_t named = 0;
  for (const auto &file : table.files()) {
    // The document refers to its files by relative paths, so a key such as "/assets/x.js" is
    // searched for as "./assets/x.js".
    const bool is_named = file.key != "/index.html" &&
                          document.find("." + std::string{file.key}) != std::string::npos;
    if (file.key == "/index.html") {
      EXPECT_EQ(file.offset, 0U);
    } else if (is_named) {
      ++named;
      named_end = std::max(named_end, file.offset + file.size);
    } else {
      others_begin = std::min(others_begin, file.offset);
    }
  }
  EXPECT_EQ(named, 2U); // the style sheet and the main script
  EXPECT_LE(named_end, others_begin);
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
  // The dot belongs to a directory here, so it must not count as an extension.
  EXPECT_EQ(content_type_for("/assets.js/readme"), "application/octet-stream");
  EXPECT_EQ(content_type_for("/noextension"), "application/octet-stream");
}

TEST(AssetTable, AnythingButAnExactKeyIsNotFound) {
  const asset_table table{embedded_files()};
  // None of these may be normalised into a match: the table does not fold case, resolve dot
  // segments, decode percent signs, strip a query or fragment, or add a missing slash.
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

std::vector<std::uint8_t> compress(std::string_view text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  // Holds the buffer's capacity going in and the compressed length coming out, which the resize
  // then uses.
  auto size = out.size();
  // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in void
  // functions.
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t *>(text.data()), &size,
                                    out.data()));
  out.resize(size);
  return out;
}

// Text that compresses about as well as code does, so that a stream cut in half still holds the
// first third of its text.
std::string words(std::size_t count, std::uint32_t seed) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    // Unsigned arithmetic wraps, so a given seed produces the same text on every run. Seed 1
    // becomes 1,015,568,748; its top byte is 60, and 60 % 26 = 8 gives 'i'. About one letter in
    // seven is followed by a space, so the text is somewhat longer than count.
    seed = seed * 1'664'525U + 1'013'904'223U;
    text += static_cast<char>('a' + (seed >> 24) % 26);
    text += (seed >> 16) % 7 == 0 ? " " : "";
  }
  return text;
}

// Three files in one stream, each long enough to span several of the decoder's output runs.
struct three_files {
  // The order of the members matters: each later one is initialised from those above it. files
  // holds pointers to this object's own stream, so a copy would still point at the original's.
  std::string a = words(70'000, 1);
  std::string b = words(90'000, 2);
  std::string c = words(50'000, 3);
  std::string all = a + b + c;
  std::vector<std::uint8_t> compressed = compress(all);
  embedded_stream stream{compressed, all.size()};
  std::array<embedded_file, 3> files{{
      {"/a.js", &stream, 0, a.size()},
      {"/b.js", &stream, a.size(), b.size()},
      {"/c.html", &stream, a.size() + b.size(), c.size()},
  }};
};

TEST(AssetTable, FilesSharingAStreamAreServedInAnyOrderAndAgain) {
  const three_files given;
  // Starting with the middle file makes the table decode past the first one, which is then asked
  // for afterwards. The repeats check that loading does not use a file up.
  const std::string_view wanted[] = {"/b.js", "/a.js", "/c.html", "/b.js", "/a.js"};
  const asset_table table{given.files};
  for (const auto key : wanted) {
    SCOPED_TRACE(key);
    const auto served = table.load(key);
    ASSERT_TRUE(served);
    const auto &expected = key == "/a.js" ? given.a : key == "/b.js" ? given.b : given.c;
    EXPECT_EQ(text_of(served.value()), expected);
  }
  // A copy shares what was decoded, and any thread may ask.
  const asset_table copy = table;
  std::vector<std::thread> threads;
  std::array<std::string, 3> got;
  for (std::size_t i = 0; i < got.size(); ++i) {
    // i is captured by value because the loop goes on changing it. Each thread writes only its own
    // element of got, and the comparisons wait for the joins.
    threads.emplace_back([&, i] { got[i] = text_of(copy.load(given.files[i].key).value()); });
  }
  for (auto &thread : threads) {
    thread.join();
  }
  EXPECT_EQ(got[0], given.a);
  EXPECT_EQ(got[1], given.b);
  EXPECT_EQ(got[2], given.c);
}

TEST(AssetTable, ABrokenStreamServesWhatPrecedesTheDamageAndErrorsAfter) {
  three_files given;
  given.compressed.resize(given.compressed.size() / 2); // cut off: the end never comes
  // Assigned again because the stream would otherwise keep the length from before the cut.
  given.stream.compressed = given.compressed;
  const asset_table cut{given.files};
  EXPECT_EQ(text_of(cut.load("/a.js").value()), given.a);
  EXPECT_EQ(cut.load("/c.html").err().code, errc::failed);
  // Asked twice on purpose: a failure has to remain a failure on the next load.
  EXPECT_EQ(cut.load("/c.html").err().code, errc::failed);

  three_files longer; // the stream holds more than the table says
  longer.stream.size -= 1;
  // Shrunk together with the stream, so the last file still ends exactly at the stream's declared
  // end and only the surplus decoded byte is wrong.
  longer.files[2].size -= 1;
  const asset_table table{longer.files};
  EXPECT_EQ(text_of(table.load("/a.js").value()), longer.a);
  EXPECT_EQ(table.load("/c.html").err().code, errc::failed);

  three_files shorter; // the table says more than the stream holds
  shorter.stream.size += 1;
  shorter.files[2].size += 1;
  EXPECT_EQ(asset_table{shorter.files}.load("/c.html").err().code, errc::failed);

  three_files outside; // a file past its stream's end
  // The offset equals the stream's size, so even the first byte of this file would lie outside.
  outside.files[1].offset = outside.all.size();
  EXPECT_EQ(asset_table{outside.files}.load("/b.js").err().code, errc::failed);

  static constexpr std::uint8_t junk[] = {0xff, 0xff, 0xff, 0xff};
  // Four bytes of input declared to hold ten decoded ones; the load must report an error and not a
  // shorter file.
  const embedded_stream garbage{junk, 10};
  const embedded_file files[] = {{"/a.js", &garbage, 0, 10}};
  EXPECT_EQ(asset_table{files}.load("/a.js").err().code, errc::failed);
}

} // namespace
} // namespace torvane
