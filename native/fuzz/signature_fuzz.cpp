#include "minisign.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view text{reinterpret_cast<const char *>(data), size};
  (void)torvane::update::parse_public_key(text);
  if (const auto sig = torvane::update::parse_signature(text)) {
    // A parsed signature goes through verification with a key it cannot match.
    const torvane::update::public_key key{};
    const std::span bytes{data, size};
    if (torvane::update::verify(key, sig.value(), bytes)) {
      __builtin_trap();
    }
  }
  return 0;
}
