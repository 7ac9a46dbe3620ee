/*
 * Feeds JSON arguments to the save and message dialog parsers and checks the typed options or the
 * error that comes back. Both parsers return a result, so success is tested before the value or
 * the error code is read.
 */
#include "commands/dialog_options.hpp"

#include <gtest/gtest.h>

namespace torvane {
namespace {

using nlohmann::json;

TEST(DialogOptions, ParsesSaveOptions) {
  // json::array keeps the single filter in a list; bare braces around name and value pairs would
  // build an object, as in the "filters an object" case below.
  const auto r = parse_save_args(
      {{"options",
        {{"title", "导出日报"},
         {"defaultPath", "quenby-日报-2026-12-17.md"},
         {"filters", json::array({{{"name", "Markdown"}, {"extensions", {"md"}}}})}}}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value().title, "导出日报");
  EXPECT_EQ(r.value().default_path, "quenby-日报-2026-12-17.md");
  ASSERT_EQ(r.value().filters.size(), 1U);
  EXPECT_EQ(r.value().filters[0].extensions, std::vector<std::string>{"md"});
  // The options key may be left out altogether.
  EXPECT_TRUE(parse_save_args(json::object()));
}

TEST(DialogOptions, RejectsMalformed) {
  const struct {
    std::string_view name;
    json args;
  } cases[] = {
      {"unknown top key", {{"opts", json::object()}}},
      {"options not an object", {{"options", "x"}}},
      {"save with multiple", {{"options", {{"multiple", true}}}}},
      {"title a number", {{"options", {{"title", 1}}}}},
      {"filters an object", {{"options", {{"filters", {{"name", "x"}}}}}}},
      {"filter without extensions", {{"options", {{"filters", json::array({{{"name", "x"}}})}}}}},
      {"empty extension",
       {{"options", {{"filters", json::array({{{"name", "x"}, {"extensions", {""}}}})}}}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = parse_save_args(c.args);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.err().code, errc::bad_argument);
  }
}

TEST(DialogOptions, MessageButtonsAndKinds) {
  const auto r = parse_message_args({{"message", "确定?"}, {"buttons", "OkCancel"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value().buttons, message_buttons::ok_cancel);
  // An unknown button name is an error rather than a fall back to a default, and `message` has to
  // be present as a string.
  EXPECT_FALSE(parse_message_args({{"message", "x"}, {"buttons", "Maybe"}}));
  EXPECT_FALSE(parse_message_args({{"message", 1}}));
  EXPECT_FALSE(parse_message_args(json::object()));
}

} // namespace
} // namespace torvane
