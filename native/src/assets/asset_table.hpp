#pragma once

#include "core/result.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace torvane {

// A complete Brotli stream holding one or more files back to back, and its decoded size.
struct embedded_stream {
  std::span<const std::uint8_t> compressed;
  std::size_t size;
};

// One front-end file as the build stored it: a run of its stream's decoded bytes.
struct embedded_file {
  std::string_view key; // "/" + path relative to the build output
  const embedded_stream *stream;
  std::size_t offset;
  std::size_t size;
};

struct served_file {
  std::vector<std::uint8_t> bytes;
  std::string_view content_type;
};

// Read-only table of the embedded front end, looked up by exact key only. A stream is decoded
// once, as far as the files asked for so far reach, and its bytes are kept: the build puts the
// files the first frame needs at the front. Copies share what has been decoded; any thread may
// load.
class asset_table {
public:
  // `files` must be sorted by key; the generated table is.
  explicit asset_table(std::span<const embedded_file> files);

  [[nodiscard]] std::optional<embedded_file> find(std::string_view key) const;
  [[nodiscard]] result<served_file> load(std::string_view key) const;
  [[nodiscard]] std::span<const embedded_file> files() const noexcept { return m_files; }

private:
  struct decoded;
  std::span<const embedded_file> m_files;
  std::shared_ptr<decoded> m_decoded;
};

std::string_view content_type_for(std::string_view path);

// The table generated from the front end's build output at build time.
std::span<const embedded_file> embedded_files();

} // namespace torvane
