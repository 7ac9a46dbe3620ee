#include "assets/asset_table.hpp"

#include <algorithm>
#include <array>
#include <brotli/decode.h>
#include <map>
#include <memory>
#include <mutex>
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

namespace {

struct decoder_deleter {
  void operator()(BrotliDecoderState *state) const noexcept { BrotliDecoderDestroyInstance(state); }
};

// How far one stream has been decoded. The decoder goes once the stream is whole.
struct stream_progress {
  explicit stream_progress(std::size_t size) { bytes.reserve(size); }

  std::unique_ptr<BrotliDecoderState, decoder_deleter> decoder{
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)};
  std::vector<std::uint8_t> bytes;
  std::size_t read = 0;
  bool failed = false;

  // Decodes until `end` bytes are out; false when the stream is corrupt or not the declared size.
  bool reach(const embedded_stream &stream, std::size_t end) {
    while (!failed && bytes.size() < end) {
      if (!decoder) {
        failed = true; // none could be made
        break;
      }
      const auto done = bytes.size();
      bytes.resize(end); // within the capacity reserved up front: no copy, no reallocation
      const std::uint8_t *in = stream.compressed.data() + read;
      auto in_left = stream.compressed.size() - read;
      std::uint8_t *out = bytes.data() + done;
      auto out_left = end - done;
      const auto status =
          BrotliDecoderDecompressStream(decoder.get(), &in_left, &in, &out_left, &out, nullptr);
      read = stream.compressed.size() - in_left;
      bytes.resize(end - out_left);
      if (status == BROTLI_DECODER_RESULT_SUCCESS) {
        failed = bytes.size() != stream.size || in_left != 0;
        decoder.reset();
      } else if (status == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        // Asked for everything, yet the stream goes on: it is longer than declared.
        failed = bytes.size() == stream.size;
      } else if (status == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
        // The decoder reads ahead of what it writes: the data may have run out on a full output.
        failed = out_left != 0;
      } else {
        failed = true;
      }
    }
    return !failed;
  }
};

} // namespace

struct asset_table::decoded {
  std::mutex lock;
  std::map<const embedded_stream *, stream_progress> streams;
};

asset_table::asset_table(std::span<const embedded_file> files)
    : m_files{files}, m_decoded{std::make_shared<decoded>()} {}

result<served_file> asset_table::load(std::string_view key) const {
  const auto file = find(key);
  if (!file) {
    return error{errc::not_found, "no embedded file " + std::string{key}};
  }
  const auto &stream = *file->stream;
  const std::scoped_lock held{m_decoded->lock};
  auto &progress = m_decoded->streams.try_emplace(&stream, stream.size).first->second;
  if (file->offset > stream.size || file->size > stream.size - file->offset ||
      !progress.reach(stream, file->offset + file->size)) {
    return error{errc::failed, "embedded file " + std::string{key} + " is corrupt"};
  }
  const auto begin = progress.bytes.begin() + static_cast<std::ptrdiff_t>(file->offset);
  return served_file{{begin, begin + static_cast<std::ptrdiff_t>(file->size)},
                     content_type_for(key)};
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
