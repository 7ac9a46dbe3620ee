#pragma once

// The release manifest the update server hosts at ".../downloads/latest.json":
//
//   {
//     "version": "0.2.0",                       semantic version of the release (required)
//     "notes": "修复若干问题",                    release notes shown to the user (optional)
//     "pub_date": "2026-12-01T08:00:00Z",       RFC 3339 publication time (optional)
//     "platforms": {                            at least one entry (required)
//       "linux-x86_64": {                       "<os>-<arch>", lower case
//         "url": "https://host/downloads/workbench-torvane-0.2.0-linux-x86_64",
//         "signature": "untrusted comment: ...\n<base64>\ntrusted comment: ...\n<base64>\n"
//       }
//     }
//   }
//
// "signature" is the full text of the package's .minisig file. Any other key, a missing
// required key or a value of the wrong type rejects the whole manifest.

#include "core/result.hpp"
#include "version.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace torvane::update {

struct platform_release {
  std::string url;
  std::string signature;
};

struct release_manifest {
  std::string version;
  semver parsed_version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::map<std::string, platform_release, std::less<>> platforms;
};

[[nodiscard]] result<release_manifest> parse_manifest(std::string_view text);

// The platforms key of the running build, e.g. "linux-x86_64".
[[nodiscard]] std::string_view current_platform();

} // namespace torvane::update
