#include "manifest.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view text{reinterpret_cast<const char *>(data), size};
  if (const auto m = torvane::update::parse_manifest(text)) {
    // A manifest that parses must name a platform with an https address.
    for (const auto &[name, release] : m.value().platforms) {
      if (name.empty() || release.url.rfind("https://", 0) != 0 || release.signature.empty()) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
