/*
 * Parses the arguments for opening a window and checks the resulting settings, above all that a
 * page address resolves to the app's own origin. The parser takes that origin from the app
 * context, which the tests share. A last test covers how a command picks the window it acts on.
 */
#include "commands/window_options.hpp"

#include <gtest/gtest.h>

namespace torvane {
namespace {

using nlohmann::json;

// Built on first use and kept for the whole run; an empty asset table will do because these tests
// load no page.
const app_context &context() {
  static const app_context ctx = generated_context(asset_table{{}});
  return ctx;
}

TEST(WindowOptions, ReadsThePositionsWindow) {
  const auto r = parse_window_options({{"options",
                                        {{"label", "positions-mini"},
                                         {"url", "index.html#/positions-mini"},
                                         {"title", "持仓监控"},
                                         {"width", 1040},
                                         {"height", 660},
                                         {"minWidth", 620},
                                         {"minHeight", 420},
                                         {"alwaysOnTop", true}}}},
                                      context());
  ASSERT_TRUE(r) << r.err().message;
  const auto &w = r.value();
  // A relative address is joined to the origin with one slash, and the part after # is kept.
  EXPECT_EQ(w.url, context().app_origin + "/index.html#/positions-mini");
  EXPECT_EQ(w.width, 1040);
  EXPECT_EQ(w.min_height, 420);
  EXPECT_TRUE(w.always_on_top);
  // Neither `focus` nor `x` was passed: the first defaults to true, the second stays empty.
  EXPECT_TRUE(w.focus);
  EXPECT_FALSE(w.x);
}

TEST(WindowOptions, PageAddressesStayOnOurOrigin) {
  const auto &root = context().app_origin;
  const struct {
    std::string url, want;
  } accepted[] = {
      {"index.html", root + "/index.html"},
      {"./index.html#/x", root + "/index.html#/x"},
      {"/index.html", root + "/index.html"},
      {"torvane://localhost/index.html#/x", "torvane://localhost/index.html#/x"},
  };
  for (const auto &c : accepted) {
    const auto r = parse_window_options({{"options", {{"label", "w"}, {"url", c.url}}}}, context());
    ASSERT_TRUE(r) << c.url;
    EXPECT_EQ(r.value().url, c.want);
  }
  for (const auto *const url :
       {"https://example.com/", "javascript:alert(1)", "data:text/html,x", "file:///etc/passwd",
        "torvane://localhost@evil/", "../x.html", "http://localhost:5274/"}) {
    const auto r = parse_window_options({{"options", {{"label", "w"}, {"url", url}}}}, context());
    ASSERT_FALSE(r) << url;
    EXPECT_EQ(r.err().code, errc::bad_argument);
  }
}

TEST(WindowOptions, RejectsMalformed) {
  // Wrong types are refused rather than converted: "1040" is no number and 1 is no flag. A
  // position needs `y` along with `x`.
  const struct {
    std::string_view name;
    json args;
  } cases[] = {
      {"no options", json::object()},
      {"options not an object", {{"options", 1}}},
      {"no label", {{"options", json::object()}}},
      {"label with a space", {{"options", {{"label", "a b"}}}}},
      {"unknown option", {{"options", {{"label", "w"}, {"parent", "main"}}}}},
      {"width zero", {{"options", {{"label", "w"}, {"width", 0}}}}},
      {"width text", {{"options", {{"label", "w"}, {"width", "1040"}}}}},
      {"x without y", {{"options", {{"label", "w"}, {"x", 5}}}}},
      {"on top not a flag", {{"options", {{"label", "w"}, {"alwaysOnTop", 1}}}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = parse_window_options(c.args, context());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.err().code, errc::bad_argument);
  }
}

TEST(TargetLabel, DefaultsToTheCallingWindow) {
  EXPECT_EQ(target_label(json::object(), "show", "positions-mini").value(), "positions-mini");
  EXPECT_EQ(target_label({{"label", "main"}}, "show", "positions-mini").value(), "main");
  // A label of the wrong type is an error, not a reason to fall back to the calling window.
  EXPECT_FALSE(target_label({{"label", 3}}, "show", "main"));
}

} // namespace
} // namespace torvane
