/*
 * Parses semantic versions strictly and orders them, which decides whether a release counts as an
 * update. Parsing peels the text from the right: build metadata, then the pre-release part, then
 * exactly three numbers. The comparison relies on what parsing has ensured, above all that numeric
 * identifiers have no leading zeros.
 */
#include "version.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace torvane::update {
namespace {

bool is_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// Numbers have no leading zeros, so "01" is not a version part.
bool parse_number(std::string_view s, std::uint64_t &out) {
  if (!is_digits(s) || (s.size() > 1 && s.front() == '0')) {
    return false;
  }
  // Fails on overflow: 18446744073709551615 still fits, one more does not. The end check makes
  // sure all of the text was used.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc{} && end == s.data() + s.size();
}

// Keeps empty parts, so "1..3" gives "1", "" and "3", and empty text gives one empty part. That is
// how "1.2.3-" and "1.2.3+" come to be rejected. The views point into the caller's text.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = s.find(sep);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) {
      return parts;
    }
    s.remove_prefix(at + 1);
  }
}

} // namespace

result<semver> parse_semver(std::string_view text) {
  const auto fail = [&] {
    return error{errc::bad_release,
                 "\"" + std::string{text} + "\" is not a semantic version (MAJOR.MINOR.PATCH)"};
  };
  auto rest = text;
  // Cut off before the search for a dash, since metadata may contain one: "1.2.3+a-b" has no
  // pre-release.
  if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
    for (const auto part : split(rest.substr(plus + 1), '.')) {
      if (!is_identifier(part)) {
        return fail();
      }
    }
    rest = rest.substr(0, plus);
  }
  semver v;
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
    for (const auto part : split(rest.substr(dash + 1), '.')) {
      // A numeric identifier such as "01" is refused here, though build metadata may contain it.
      if (!is_identifier(part) || (is_digits(part) && part.size() > 1 && part.front() == '0')) {
        return fail();
      }
      v.prerelease.emplace_back(part);
    }
    rest = rest.substr(0, dash);
  }
  const auto core = split(rest, '.');
  if (core.size() != 3 || !parse_number(core[0], v.major) || !parse_number(core[1], v.minor) ||
      !parse_number(core[2], v.patch)) {
    return fail();
  }
  return v;
}

std::strong_ordering compare(const semver &a, const semver &b) {
  if (const auto c = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch);
      std::is_neq(c)) {
    return c;
  }
  // A pre-release sorts before its release.
  if (a.prerelease.empty() != b.prerelease.empty()) {
    return a.prerelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  const auto n = std::min(a.prerelease.size(), b.prerelease.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto &x = a.prerelease[i];
    const auto &y = b.prerelease[i];
    const bool x_num = is_digits(x);
    const bool y_num = is_digits(y);
    if (x_num && y_num) {
      // Equal-length digit strings without leading zeros compare like their numbers.
      if (const auto c = x.size() <=> y.size(); std::is_neq(c)) {
        return c;
      }
      if (const auto c = x <=> y; std::is_neq(c)) {
        return c;
      }
    } else if (x_num != y_num) {
      // A numeric identifier sorts below one with letters: "1.0.0-1" comes before "1.0.0-rc".
      return x_num ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (const auto c = x <=> y; std::is_neq(c)) {
      return c;
    }
  }
  // With all shared identifiers equal, the longer list is greater: "rc" sorts before "rc.1".
  return a.prerelease.size() <=> b.prerelease.size();
}

bool is_newer(const semver &candidate, const semver &current) {
  return compare(candidate, current) == std::strong_ordering::greater;
}

} // namespace torvane::update
