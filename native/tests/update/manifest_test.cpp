/*
 * Feeds release manifests as JSON text to parse_manifest and checks what comes back: parsed fields
 * for two good documents, an error for a table of bad ones. The table aims each row at one fault,
 * and one loop holds them all to the same error code and the same phrase in the message. The tests
 * share no changing state, so their order does not matter.
 */
#include "manifest.hpp"

#include <gtest/gtest.h>

namespace torvane::update {
namespace {

// A raw string, so the line break in the notes reaches the parser as the two-character JSON
// escape; ReadsEveryField expects it back as a real line break.
constexpr std::string_view full = R"({
  "version": "0.2.0",
  "notes": "修复若干问题\n新增持仓窗口",
  "pub_date": "2026-12-01T08:00:00+08:00",
  "platforms": {
    "linux-x86_64": {"url": "https://updates.example/downloads/pkg", "signature": "sig text"},
    "linux-aarch64": {"url": "https://updates.example/downloads/pkg-arm", "signature": "s2"}
  }
})";

TEST(ParseManifest, ReadsEveryField) {
  const auto m = parse_manifest(full);
  ASSERT_TRUE(m) << m.err().message;
  EXPECT_EQ(m.value().version, "0.2.0");
  EXPECT_EQ(m.value().parsed_version.minor, 2U);
  EXPECT_EQ(m.value().notes, "修复若干问题\n新增持仓窗口");
  EXPECT_EQ(m.value().pub_date, "2026-12-01T08:00:00+08:00");
  ASSERT_EQ(m.value().platforms.size(), 2U);
  EXPECT_EQ(m.value().platforms.at("linux-x86_64").url, "https://updates.example/downloads/pkg");
  EXPECT_EQ(m.value().platforms.at("linux-x86_64").signature, "sig text");
}

TEST(ParseManifest, NotesAndDateAreOptional) {
  const auto m = parse_manifest(
      R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://h/p","signature":"s"}}})");
  ASSERT_TRUE(m) << m.err().message;
  // Asks whether there is a value at all, so a missing field is told apart from an empty text.
  EXPECT_FALSE(m.value().notes);
  EXPECT_FALSE(m.value().pub_date);
}

TEST(ParseManifest, RejectsMalformed) {
  // A good platforms member for the rows whose fault lies elsewhere, so that a refusal cannot come
  // from the platforms.
  const std::string p = R"("platforms":{"linux-x86_64":{"url":"https://h/p","signature":"s"}})";
  // Leaving notes out is allowed, yet a null there is refused. The two date rows split form from
  // value: 2026-13-01 is well formed but names no real month.
  const struct {
    std::string_view name;
    std::string json;
  } cases[] = {
      {"not JSON", "<html>502 Bad Gateway</html>"},
      {"empty", ""},
      {"array", "[]"},
      {"unknown key", R"({"version":"1.0.0","signature":"x",)" + p + "}"},
      {"missing version", "{" + p + "}"},
      {"version as number", R"({"version":1,)" + p + "}"},
      {"version not semantic", R"({"version":"1.0",)" + p + "}"},
      {"notes as null", R"({"version":"1.0.0","notes":null,)" + p + "}"},
      {"date not RFC 3339", R"({"version":"1.0.0","pub_date":"2026-12-01 08:00",)" + p + "}"},
      {"date with month 13", R"({"version":"1.0.0","pub_date":"2026-13-01T08:00:00Z",)" + p + "}"},
      {"missing platforms", R"({"version":"1.0.0"})"},
      {"empty platforms", R"({"version":"1.0.0","platforms":{}})"},
      {"platform not an object", R"({"version":"1.0.0","platforms":{"linux-x86_64":"u"}})"},
      {"platform key",
       R"({"version":"1.0.0","platforms":{"Linux":{"url":"https://h/p","signature":"s"}}})"},
      {"missing url", R"({"version":"1.0.0","platforms":{"linux-x86_64":{"signature":"s"}}})"},
      {"plain http url",
       R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"http://h/p","signature":"s"}}})"},
      {"url without host",
       R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https:///p","signature":"s"}}})"},
      {"empty signature",
       R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://h/p","signature":""}}})"},
      {"unknown platform key",
       R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://h/p","signature":"s","size":1}}})"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto m = parse_manifest(c.json);
    // Must stop here if a document was accepted, because err() is read next.
    ASSERT_FALSE(m);
    EXPECT_EQ(m.err().code, errc::bad_release);
    EXPECT_NE(m.err().message.find("valid release JSON"), std::string::npos) << m.err().message;
  }
}

} // namespace
} // namespace torvane::update
