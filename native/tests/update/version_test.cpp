/*
 * Pins down the version rules that decide whether a release is offered: strict parsing, semantic
 * version precedence and a strictly-newer test built on parsed values.
 */
#include "version.hpp"

#include <gtest/gtest.h>

namespace torvane::update {
namespace {

// Parts compare as numbers, not text: 0.1.100 beats 0.1.98, while 0.1.9 does not. Build metadata
// such as +build.7 adds no precedence.
TEST(Semver, OnlyStrictlyNewerIsAnUpdate) {
  const struct {
    std::string_view candidate;
    bool newer;
  } cases[] = {
      {"0.1.99", true},          {"0.2.0", true},         {"1.0.0", true},
      {"0.1.100", true},         {"0.1.99-beta.1", true}, {"0.1.98", false},
      {"0.1.98+build.7", false}, {"0.1.98-rc.1", false},  {"0.1.97", false},
      {"0.0.200", false},        {"0.1.9", false},
  };
  const auto current = parse_semver("0.1.98");
  ASSERT_TRUE(current);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.candidate);
    const auto v = parse_semver(c.candidate);
    ASSERT_TRUE(v);
    EXPECT_EQ(is_newer(v.value(), current.value()), c.newer);
  }
}

// Checks neighbours in both directions. Numeric identifiers rank below words and compare by value,
// so beta.2 comes before beta.11.
TEST(Semver, OrdersPreReleasesByPrecedence) {
  const std::string_view ascending[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                                        "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                                        "1.0.0-rc.1",  "1.0.0"};
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    SCOPED_TRACE(ascending[i]);
    const auto a = parse_semver(ascending[i]);
    const auto b = parse_semver(ascending[i + 1]);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(compare(a.value(), b.value()) < 0);
    EXPECT_TRUE(compare(b.value(), a.value()) > 0);
  }
}

// The last entry is well formed but exceeds 64 bits, so overflow must fail instead of wrapping.
TEST(Semver, RejectsMalformed) {
  for (const std::string_view text :
       {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.3-", "1.2.3-01", "1.2.3-a..b", "v1.2.3",
        "1.2.x", " 1.2.3", "1.2.3+", "1.2.3-+b", "-1.2.3", "99999999999999999999.0.0"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_semver(text));
  }
}

} // namespace
} // namespace torvane::update
