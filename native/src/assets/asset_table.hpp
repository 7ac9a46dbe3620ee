#pragma once

#include "core/result.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace torvane {

// One front-end file as the build stored it: a complete Brotli stream and its decoded size.
struct embedded_file {
  std::string_view key; // "/" + path relative to the build output
  std::span<const std::uint8_t> compressed;
  std::size_t size;
};

struct served_file {
  std::vector<std::uint8_t> bytes;
  std::string_view content_type;
};

// Read-only table of the embedded front end, looked up by exact key only.
class asset_table {
public:
  // `files` must be sorted by key; the generated table is.
  explicit asset_table(std::span<const embedded_file> files) noexcept : m_files{files} {}

  [[nodiscard]] std::optional<embedded_file> find(std::string_view key) const;
  [[nodiscard]] result<served_file> load(std::string_view key) const;
  [[nodiscard]] std::span<const embedded_file> files() const noexcept { return m_files; }

private:
  std::span<const embedded_file> m_files;
};

std::string_view content_type_for(std::string_view path);

// The table generated from the front end's build output at build time.
std::span<const embedded_file> embedded_files();

} // namespace torvane
