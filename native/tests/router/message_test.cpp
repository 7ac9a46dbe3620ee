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
    SCOPED_TRACE(c.name);
    const auto r = parse_call(c.raw);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.err().code, errc::bad_message);
  }
}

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
