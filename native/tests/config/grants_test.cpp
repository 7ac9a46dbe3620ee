/*
 * Checks which window may call which command, and what the generated app context holds. Permission
 * depends on the caller's label and origin as well as on the command, so the tests walk the
 * granted and refused tables for both windows and then vary the caller. The last two tests look at
 * the main window and at the update settings taken from the build.
 */
#include "config/app_config.hpp"
#include "config/build_settings.hpp"
#include "config/grants.hpp"
#include "router/message.hpp"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace torvane {
namespace {

const app_context &context() {
  static const app_context ctx = generated_context(asset_table{{}});
  return ctx;
}

// Label and origin together identify a caller; the default origin lets a test vary the label
// alone.
caller from(std::string label, std::string origin = "torvane://localhost") {
  return {std::move(label), std::move(origin)};
}

TEST(Grants, EveryGrantedCommandIsAllowedInBothWindows) {
  std::size_t count = 0;
  for (const auto &[service, commands] : granted_commands()) {
    for (const auto command : commands) {
      ++count;
      for (const auto *const label : {"main", "positions-mini"}) {
        SCOPED_TRACE(std::string{label} + " " + std::string{service} + "." + std::string{command});
        EXPECT_TRUE(check_permission(context().default_capability, from(label), service, command));
      }
    }
  }
  // Counted once per command, not per window, so 104 commands mean 208 checks. The fixed total
  // also catches an empty table, with which the loops would pass without checking anything.
  EXPECT_EQ(count, 104U);
}

TEST(Grants, EveryRefusedCommandIsRefusedInBothWindows) {
  for (const auto &[service, commands] : refused_commands()) {
    for (const auto command : commands) {
      for (const auto *const label : {"main", "positions-mini"}) {
        SCOPED_TRACE(std::string{label} + " " + std::string{service} + "." + std::string{command});
        const auto r =
            check_permission(context().default_capability, from(label), service, command);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.err().code, errc::not_allowed);
      }
    }
  }
}

TEST(Grants, NoCommandIsBothGrantedAndRefused) {
  // Looks the refused commands up in the grants directly, without a caller, so an overlap is
  // reported by name.
  for (const auto &[service, commands] : refused_commands()) {
    for (const auto command : commands) {
      EXPECT_FALSE(is_granted(service, command)) << service << "." << command;
    }
  }
}

TEST(Grants, TheFrontEndsCallsAreGranted) {
  const struct {
    std::string_view service, command;
  } calls[] = {
      {"app", "version"},
      {"dialog", "save"},
      {"event", "emit"},
      {"event", "listen"},
      {"event", "unlisten"},
      {"updater", "check"},
      {"updater", "download_and_install"},
      {"webview", "create_webview_window"},
      {"window", "get_all_windows"},
      {"window", "set_always_on_top"},
      {"window", "scale_factor"},
  };
  for (const auto &c : calls) {
    EXPECT_TRUE(is_granted(c.service, c.command)) << c.service << "." << c.command;
  }
}

TEST(Grants, OtherWindowsAndForeignPagesGetNothing) {
  const struct {
    std::string_view name;
    caller who;
  } cases[] = {
      {"unknown label", from("other")},
      {"empty label", from("")},
      {"foreign origin", from("main", "https://example.com")},
      {"our host on another scheme", from("main", "http://localhost")},
      {"no origin", from("main", "")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = check_permission(context().default_capability, c.who, "app", "version");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.err().code, errc::not_allowed);
  }
}

TEST(Config, MainWindowAndIdentity) {
  const auto &ctx = context();
  ASSERT_EQ(ctx.windows.size(), 1U);
  const auto &w = ctx.windows.front();
  EXPECT_EQ(w.label, "main");
  // Development builds load the page from the dev server instead.
  if (ctx.app_origin == "torvane://localhost") {
    EXPECT_EQ(w.url, "torvane://localhost/index.html");
  }
  EXPECT_EQ(ctx.app.version, "0.1.98");
  EXPECT_EQ(ctx.default_icon.rgba.size(), 4096U);
}

TEST(Config, UpdateSettingsComeFromTheBuild) {
  const auto &updater = context().updater;
  const std::string_view endpoint = TORVANE_UPDATE_ENDPOINT;
  const std::string_view pubkey = TORVANE_UPDATE_PUBKEY;
  // Updates count as configured only with both an address and a key; either one alone gives false.
  EXPECT_EQ(updater.configured(), !endpoint.empty() && !pubkey.empty());
  EXPECT_EQ(updater.pubkey, pubkey);
  if (endpoint.empty()) {
    // No placeholder address: a build without the setting has nothing to ask.
    EXPECT_TRUE(updater.endpoints.empty());
  } else {
    // The one address from the build becomes a list of one.
    EXPECT_EQ(updater.endpoints, std::vector<std::string>{std::string{endpoint}});
  }
}

} // namespace
} // namespace torvane
