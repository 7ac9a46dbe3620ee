/*
 * Pins down how parse_call turns raw bridge text into a call or an error, and how origin_of cuts a
 * URI down to its origin. Most cases sit in tables, and each loop names the failing row. For
 * nesting errors the exact text matters as well as the code.
 */
#include "router/message.hpp"

#include <gtest/gtest.h>

namespace torvane {
namespace {

TEST(ParseCall, AcceptsServiceAndOwnCalls) {
  const auto service = parse_call(R"({"service":"app","command":"version","args":{}})");
  ASSERT_TRUE(service);
  EXPECT_EQ(service.value().service, "app");
  EXPECT_EQ(service.value().command, "version");

  const auto own = parse_call(
      R"({"service":null,"command":"write_text_file","args":{"path":"/p","content":""}})");
  ASSERT_TRUE(own);
  // A null service is valid and comes out as an empty optional. Leaving the key out is an error,
  // as the missing service row of the next test shows.
  EXPECT_FALSE(own.value().service);
  EXPECT_EQ(own.value().args["path"], "/p");
}

TEST(ParseCall, RejectsMalformed) {
  const struct {
    std::string_view name, raw;
  } cases[] = {
      {"not json", R"({"service":)"},
      {"empty", ""},
      {"array", R"([1,2])"},
      {"string", R"("app.version")"},
      {"unknown key", R"({"service":"app","command":"version","args":{},"extra":1})"},
      {"missing service", R"({"command":"version","args":{}})"},
      {"missing command", R"({"service":"app","args":{}})"},
      {"missing args", R"({"service":"app","command":"version"})"},
      {"service a number", R"({"service":1,"command":"version","args":{}})"},
      {"command null", R"({"service":"app","command":null,"args":{}})"},
      {"args an array", R"({"service":"app","command":"version","args":[]})"},
      {"args null", R"({"service":"app","command":"version","args":null})"},
  };
  for (const auto &c : cases) {
    // The trace adds the row's name to a failure, which would otherwise show only the shared
    // assertion below.
    SCOPED_TRACE(c.name);
    const auto r = parse_call(c.raw);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.err().code, errc::bad_message);
  }
}

// An emit call whose payload is `depth` arrays deep; the message itself adds two levels.
std::string emit_nested(std::size_t depth, std::string_view after_args = "") {
  return R"({"service":"event","command":"emit","args":{"event":"x","payload":)" +
         std::string(depth, '[') + std::string(depth, ']') + "}" + std::string{after_args} + "}";
}

TEST(ParseCall, RefusesMessagesNestedDeeperThanTheLimit) {
  // With the limit of 64 that the expected texts quote, this is 62: 62 arrays plus 2 objects just
  // pass, and 63 make 65 levels and fail.
  const auto payload_limit = max_message_depth - 2;
  // Text that is too deep gives bad_argument when the command can be named, even if its key
  // follows the args, and bad_message otherwise. Only a top-level command key counts. The cut text
  // keeps all 100,000 opening brackets but loses about half the closing ones, so it never ends as
  // JSON. It gives bad_message although emit comes before the args.
  const struct {
    std::string_view name;
    std::string raw;
    bool ok;
    errc want;
    std::string_view text;
  } cases[] = {
      {"at the limit", emit_nested(payload_limit), true, {}, ""},
      {"one level more", emit_nested(payload_limit + 1), false, errc::bad_argument,
       "invalid argument `args` of command `emit`: nested deeper than 64 levels"},
      {"100,000 levels", emit_nested(100'000), false, errc::bad_argument,
       "invalid argument `args` of command `emit`: nested deeper than 64 levels"},
      {"command after the args",
       R"({"service":"event","args":{"payload":)" + std::string(100, '[') + std::string(100, ']') +
           R"(},"command":"emit_to"})",
       false, errc::bad_argument,
       "invalid argument `args` of command `emit_to`: nested deeper than 64 levels"},
      {"a nested \"command\" key is not the command",
       R"({"service":"event","args":{"command":"inner","p":)" + std::string(100, '[') +
           std::string(100, ']') + "}}",
       false, errc::bad_message, "malformed bridge message: nested deeper than 64 levels"},
      {"no object around it", std::string(100'000, '['), false, errc::bad_message,
       "malformed bridge message: nested deeper than 64 levels"},
      {"deep and cut short", emit_nested(100'000).substr(0, 150'000), false, errc::bad_message,
       "malformed bridge message: nested deeper than 64 levels"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = parse_call(c.raw);
    // Comparing first stops the test before err() is called on a call that parsed.
    ASSERT_EQ(r.ok(), c.ok);
    if (!c.ok) {
      EXPECT_EQ(r.err().code, c.want);
      EXPECT_EQ(r.err().message, c.text);
    }
  }
}

// Scheme and host are lowercased, a port is kept, and path, query and fragment are dropped. An
// empty result means there is no usable origin: the scheme or host is missing, or the authority
// holds an @. In the @ row localhost is only user information and the real host is evil.example,
// so matching on the start of the URI would mistake it for the program's own page.
TEST(OriginOf, TakesSchemeAndAuthority) {
  const struct {
    std::string_view uri, want;
  } cases[] = {
      {"torvane://localhost/index.html#/trade", "torvane://localhost"},
      {"torvane://localhost", "torvane://localhost"},
      {"TORVANE://LocalHost/x", "torvane://localhost"},
      {"http://localhost:5273/", "http://localhost:5273"},
      {"torvane://localhost?x", "torvane://localhost"},
      {"torvane://localhost@evil.example/", ""},
      {"about:blank", ""},
      {"", ""},
      {"://host/", ""},
      {"torvane:///index.html", ""},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(origin_of(c.uri), c.want) << c.uri;
  }
}

} // namespace
} // namespace torvane
