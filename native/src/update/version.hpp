#pragma once

#include "core/result.hpp"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::update {

// A semantic version: MAJOR.MINOR.PATCH with optional pre-release and build parts. Build
// metadata is accepted and ignored for ordering.
struct semver {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> prerelease;
};

[[nodiscard]] result<semver> parse_semver(std::string_view text);
[[nodiscard]] std::strong_ordering compare(const semver &a, const semver &b);

// Only a strictly newer release is an update: equal or older ones are never offered.
[[nodiscard]] bool is_newer(const semver &candidate, const semver &current);

} // namespace torvane::update
