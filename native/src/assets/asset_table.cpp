#include "assets/asset_table.hpp"

#include <algorithm>
#include <array>
#include <brotli/decode.h>
#include <string>
#include <utility>

namespace torvane {

std::optional<embedded_file> asset_table::find(std::string_view key) const {
  // Exact match on the stored keys: nothing here ever touches a file system, so "..", encoded
  // separators and queries simply find nothing.
  const auto it = std::ranges::lower_bound(m_files, key, {}, &embedded_file::key);
  if (it == m_files.end() || it->key != key) {
    return std::nullopt;
  }
  return *it;
}

result<served_file> asset_table::load(std::string_view key) const {
  const auto file = find(key);
  if (!file) {
    return error{errc::not_found, "no embedded file " + std::string{key}};
  }
  std::vector<std::uint8_t> bytes(file->size);
  auto decoded = bytes.size();
  const auto status = BrotliDecoderDecompress(file->compressed.size(), file->compressed.data(),
                                              &decoded, bytes.data());
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != bytes.size()) {
    return error{errc::failed, "embedded file " + std::string{key} + " is corrupt"};
  }
  return served_file{std::move(bytes), content_type_for(key)};
}

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> types{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain"},
  }};
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    const auto ext = path.substr(dot);
    for (const auto &[suffix, type] : types) {
      if (ext == suffix) {
        return type;
      }
    }
  }
  return "application/octet-stream";
}

} // namespace torvane
