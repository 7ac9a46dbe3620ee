// Build-time tool: compresses the front end's build output into one Brotli stream and a C++ table.
// Usage: embed_assets <dist folder> <output .cpp>
#include <algorithm>
#include <brotli/encode.h>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> read_all(const fs::path &file) {
  std::ifstream in{file, std::ios::binary};
  return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
}

// One stream for all the files: what they share (the UI kit's calls, the texts, the styles) is
// stored once. The window need not exceed the input.
std::vector<std::uint8_t> compress(std::span<const std::uint8_t> input) {
  int window = BROTLI_MIN_WINDOW_BITS;
  while (window < BROTLI_MAX_WINDOW_BITS && (std::size_t{1} << window) - 16 < input.size()) {
    ++window;
  }
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(input.size()) + 16);
  auto size = out.size();
  if (BrotliEncoderCompress(BROTLI_MAX_QUALITY, window, BROTLI_MODE_GENERIC, input.size(),
                            input.data(), &size, out.data()) == BROTLI_FALSE) {
    throw std::runtime_error{"brotli compression failed"};
  }
  out.resize(size);
  return out;
}

struct input_file {
  std::string key;
  fs::path path;
  std::vector<std::uint8_t> bytes;
};

// The stream is decoded only as far as the files asked for reach, so it holds them in the order
// the page asks for them, as near as their texts tell: index.html, then what each file names,
// in the order it names them; anything named nowhere goes last.
std::vector<const input_file *> load_order(const std::vector<input_file> &files) {
  std::vector<const input_file *> order;
  std::vector<bool> placed(files.size(), false);
  const auto place = [&](std::size_t i) {
    placed[i] = true;
    order.push_back(&files[i]);
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].key == "/index.html") {
      place(i);
    }
  }
  for (std::size_t next = 0; next < order.size(); ++next) {
    const std::string_view text{reinterpret_cast<const char *>(order[next]->bytes.data()),
                                order[next]->bytes.size()};
    std::vector<std::pair<std::size_t, std::size_t>> named; // where, which
    for (std::size_t i = 0; i < files.size(); ++i) {
      const auto name = files[i].path.filename().string();
      const auto at = placed[i] ? std::string_view::npos : text.find(name);
      if (at != std::string_view::npos) {
        named.emplace_back(at, i);
      }
    }
    std::ranges::sort(named);
    for (const auto &[at, i] : named) {
      place(i);
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!placed[i]) {
      place(i);
    }
  }
  return order;
}

// Octal escapes keep the generated source small and quick to compile.
void write_literal(std::ostream &out, std::span<const std::uint8_t> bytes) {
  out << '"';
  std::size_t column = 0;
  for (const auto byte : bytes) {
    if (column > 100) {
      out << "\"\n\"";
      column = 0;
    }
    const auto escaped = "\\" + std::to_string(byte >> 6) + std::to_string((byte >> 3) & 7) +
                         std::to_string(byte & 7);
    out << escaped;
    column += escaped.size();
  }
  out << '"';
}

// One line naming the table's layout and every file with its size and time, so an unchanged
// build output is not compressed again and the program is not relinked, while a table written
// in another layout is.
std::string fingerprint(const std::vector<std::pair<std::string, fs::path>> &files) {
  std::string line = "// one stream of:";
  for (const auto &[key, path] : files) {
    line += " " + key + ":" + std::to_string(fs::file_size(path)) + ":" +
            std::to_string(fs::last_write_time(path).time_since_epoch().count());
  }
  return line;
}

// The table's summary line when it was generated from these inputs, nothing when it must be
// generated again.
std::optional<std::string> up_to_date(const fs::path &output, const std::string &inputs) {
  std::ifstream in{output};
  std::string first;
  std::string second;
  if (in && std::getline(in, first) && first == inputs && std::getline(in, second)) {
    return second;
  }
  return std::nullopt;
}

std::string kB(std::size_t bytes) {
  const auto tenths = (bytes * 10 + 512) / 1024;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " kB";
}

int run(std::span<char *> args) {
  if (args.size() != 3) {
    std::cerr << "usage: embed_assets <dist folder> <output .cpp>\n";
    return 2;
  }
  const fs::path root{args[1]};
  std::vector<std::pair<std::string, fs::path>> found;
  for (const auto &entry : fs::recursive_directory_iterator{root}) {
    if (entry.is_regular_file()) {
      found.emplace_back("/" + fs::relative(entry.path(), root).generic_string(), entry.path());
    }
  }
  if (found.empty()) {
    std::cerr << "embed_assets: " << root << " holds no files; build the front end first\n";
    return 1;
  }
  std::ranges::sort(found);
  const auto inputs = fingerprint(found);
  const fs::path output{args[2]};
  if (auto summary = up_to_date(output, inputs)) {
    std::cout << *summary << '\n';
    return 0;
  }

  std::vector<input_file> files;
  for (auto &[key, path] : found) {
    files.push_back({key, path, read_all(path)});
  }
  std::vector<std::uint8_t> all;
  std::vector<std::size_t> offsets(files.size());
  for (const auto *file : load_order(files)) {
    offsets[static_cast<std::size_t>(file - files.data())] = all.size();
    all.insert(all.end(), file->bytes.begin(), file->bytes.end());
  }
  const auto stored = compress(all);
  const auto summary = "// " + std::to_string(files.size()) + " files, " + kB(all.size()) +
                       ", embedded as one Brotli stream of " + kB(stored.size());

  // Written beside the output and renamed over it, so an interrupted run leaves no half table.
  const fs::path partial{output.string() + ".partial"};
  std::ofstream out{partial, std::ios::binary};
  out << inputs << '\n'
      << summary
      << "\n// Generated by embed_assets from the front end's build output. Do not edit.\n"
         "#include \"assets/asset_table.hpp\"\n\n"
         "#include <array>\n\n"
         "namespace torvane {\nnamespace {\n\n"
         "// An unsigned char array may be initialised from a string literal, which adds a NUL.\n"
         "constexpr unsigned char compressed[] = ";
  write_literal(out, stored);
  out << ";\n\nconstexpr embedded_stream stream{{compressed, " << stored.size() << "}, "
      << all.size() << "};\n\n"
      << "constexpr std::array<embedded_file, " << files.size() << "> files{{\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    out << "    {";
    const std::vector<std::uint8_t> key{files[i].key.begin(), files[i].key.end()};
    write_literal(out, key);
    out << ", &stream, " << offsets[i] << ", " << files[i].bytes.size() << "},\n";
  }
  out << "}};\n\n} // namespace\n\n"
         "std::span<const embedded_file> embedded_files() { return files; }\n\n"
         "} // namespace torvane\n";
  out.close();
  if (!out) {
    std::cerr << "embed_assets: cannot write " << partial << '\n';
    return 1;
  }
  fs::rename(partial, output);
  std::cout << summary << '\n';
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  try {
    return run({argv, static_cast<std::size_t>(argc)});
  } catch (const std::exception &e) {
    std::cerr << "embed_assets: " << e.what() << '\n';
    return 1;
  }
}
