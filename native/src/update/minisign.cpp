/*
 * Reads minisign public keys and signature files and checks packages against them with libsodium.
 * Parsing only splits text into fixed-size fields and proves nothing. verify and verify_file then
 * share one path: check_global first confirms the key id and the signature over the trusted
 * comment, and check_message confirms the signature over the data or its hash. Once that has
 * succeeded, check_signed_release may rely on the comment to tie the package to a version and file
 * name. No state is kept between calls apart from libsodium's own initialisation.
 */
#include "minisign.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sodium.h>
#include <vector>

namespace torvane::update {
namespace {

constexpr std::size_t max_signature_file = 16UL * 1024;
constexpr std::string_view untrusted_prefix = "untrusted comment:";
// Includes the space after the colon, because the signed comment text starts right behind it; a
// prefix of another length would make the global signature fail.
constexpr std::string_view trusted_prefix = "trusted comment: ";

error bad_signature(std::string_view detail) {
  return error{errc::signature, "update package signature rejected: " + std::string{detail}};
}

// sodium_init returns 1 when the library is already initialised and a negative value only on
// failure, so calling this before each check is fine.
bool ensure_sodium() { return sodium_init() >= 0; }

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) {
    return {};
  }
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Strict Base64 of exactly `size` bytes: no whitespace, no missing padding.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text, std::size_t size) {
  // The library's length counts a terminating NUL, hence the minus one. For the sizes used here,
  // 42 bytes need 56 characters, 74 need 100 and 64 need 88.
  if (text.size() != sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL) - 1) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> out(size);
  std::size_t written = 0;
  const char *end = nullptr;
  // When given an end pointer, the decoder can succeed after stopping at a foreign character, so
  // the end position and the byte count are compared as well.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &written, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      written != size || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> decode_base64_any(std::string_view text) {
  // An upper bound on the decoded size: 8 characters get 9 bytes of room and decode to at most 6.
  // The resize below cuts the rest.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t written = 0;
  const char *end = nullptr;
  if (text.empty() ||
      sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &written, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(written);
  return out;
}

// The returned views point into `text`, which must outlive them. Both "\n" and "\r\n" endings are
// accepted. Blank lines are dropped only at the end, so one in the middle still counts and upsets
// the callers' exact line counts.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    auto line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    if (nl == std::string_view::npos) {
      break;
    }
    text.remove_prefix(nl + 1);
  }
  while (!lines.empty() && trim(lines.back()).empty()) {
    lines.pop_back();
  }
  return lines;
}

std::optional<public_key> key_from_line(std::string_view line) {
  // The 42 bytes are the two algorithm letters, the key id from offset 2 and the key from offset
  // 10.
  const auto raw = decode_base64(trim(line), 2 + 8 + 32);
  if (!raw || (*raw)[0] != 'E' || (*raw)[1] != 'd') {
    return std::nullopt;
  }
  public_key key;
  std::ranges::copy_n(raw->begin() + 2, key.id.size(), key.id.begin());
  std::ranges::copy_n(raw->begin() + 10, key.key.size(), key.key.begin());
  return key;
}

std::optional<public_key> key_from_file_text(std::string_view text) {
  const auto lines = lines_of(text);
  // Two lines must be a comment and a key, and a single line must be the key itself; other shapes
  // are refused.
  if (lines.size() == 2 && lines[0].substr(0, untrusted_prefix.size()) == untrusted_prefix) {
    return key_from_line(lines[1]);
  }
  if (lines.size() == 1) {
    return key_from_line(lines[0]);
  }
  return std::nullopt;
}

std::string hex(const key_id &id) {
  // minisign prints key ids as the little-endian 64-bit number in upper-case hex.
  constexpr std::string_view digits = "0123456789ABCDEF";
  // The id is stored lowest byte first, so bytes 01 02 03 04 05 06 07 08 print as
  // 0807060504030201.
  key_id reversed{};
  std::reverse_copy(id.begin(), id.end(), reversed.begin());
  std::string out;
  for (const auto byte : reversed) {
    out += digits.at(byte >> 4U);
    out += digits.at(byte & 0xfU);
  }
  return out;
}

// Has to run before check_message, since it initialises libsodium and proves the trusted comment.
result<void> check_global(const public_key &key, const minisign_signature &sig) {
  if (!ensure_sodium()) {
    return bad_signature("the signature library could not start");
  }
  // Comparing ids first lets a wrong key be reported by name instead of as a plain mismatch.
  if (sig.id != key.id) {
    return bad_signature("it was made with key " + hex(sig.id) + ", not the configured key " +
                         hex(key.id));
  }
  // The global signature covers the 64 signature bytes followed directly by the comment text, so a
  // comment cannot be edited or moved to another signature unnoticed.
  std::vector<std::uint8_t> signed_part(sig.signature.begin(), sig.signature.end());
  signed_part.insert(signed_part.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
  if (crypto_sign_verify_detached(sig.global_signature.data(), signed_part.data(),
                                  signed_part.size(), key.key.data()) != 0) {
    return bad_signature("the trusted comment's global signature does not match");
  }
  return {};
}

// `message` is the package itself for legacy signatures and its 64-byte hash for prehashed ones;
// the caller chooses.
result<void> check_message(const public_key &key, const minisign_signature &sig,
                           std::span<const std::uint8_t> message) {
  if (crypto_sign_verify_detached(sig.signature.data(), message.data(), message.size(),
                                  key.key.data()) != 0) {
    return bad_signature("the signature does not match the package");
  }
  return {};
}

// The value of the one "<name>:" field of a trusted comment; nullopt when it is missing, an
// error when the comment names it twice.
result<std::optional<std::string_view>> comment_field(std::string_view comment,
                                                      std::string_view name) {
  std::optional<std::string_view> found;
  while (!comment.empty()) {
    const auto end = comment.find_first_of(" \t");
    const auto field = comment.substr(0, end);
    // Steps past one separator at a time. Two in a row produce an empty field, which the length
    // test below skips.
    comment.remove_prefix(end == std::string_view::npos ? comment.size() : end + 1);
    // The colon must follow the name directly: "version:0.2.0" matches "version" and yields
    // "0.2.0", while "versions:1" does not match.
    if (field.size() > name.size() && field.starts_with(name) && field[name.size()] == ':') {
      if (found) {
        return bad_signature("its trusted comment names the " + std::string{name} + " twice");
      }
      found = field.substr(name.size() + 1);
    }
  }
  return found;
}

} // namespace

result<public_key> parse_public_key(std::string_view text) {
  const auto value = trim(text);
  // The direct forms are tried before decoding, because a bare key line is itself valid Base64 and
  // would decode to raw key bytes instead of file text.
  auto key = key_from_file_text(value);
  if (!key) {
    if (const auto decoded = decode_base64_any(value)) {
      key = key_from_file_text(
          std::string_view{reinterpret_cast<const char *>(decoded->data()), decoded->size()});
    }
  }
  if (!key) {
    return error{errc::signature,
                 "cannot check update signatures: the configured public key is not a "
                 "minisign Ed25519 public key"};
  }
  return *key;
}

result<minisign_signature> parse_signature(std::string_view text) {
  // Bounds the work before any line is split or decoded.
  if (text.size() > max_signature_file) {
    return bad_signature("the signature file is too large");
  }
  const auto lines = lines_of(text);
  if (lines.size() != 4) {
    return bad_signature("a minisign signature file has four lines");
  }
  if (lines[0].substr(0, untrusted_prefix.size()) != untrusted_prefix) {
    return bad_signature("the signature file lacks its untrusted comment line");
  }
  // The 74 bytes are two algorithm letters, an 8-byte key id and a 64-byte signature. Only the
  // case of the second letter separates the two algorithms.
  const auto raw = decode_base64(trim(lines[1]), 2 + 8 + 64);
  if (!raw) {
    return bad_signature("the signature line is not valid Base64 of a minisign signature");
  }
  minisign_signature sig;
  if ((*raw)[0] == 'E' && (*raw)[1] == 'd') {
    sig.algorithm = signature_algorithm::legacy;
  } else if ((*raw)[0] == 'E' && (*raw)[1] == 'D') {
    sig.algorithm = signature_algorithm::prehashed;
  } else {
    return bad_signature("unsupported signature algorithm");
  }
  std::ranges::copy_n(raw->begin() + 2, sig.id.size(), sig.id.begin());
  std::ranges::copy_n(raw->begin() + 10, sig.signature.size(), sig.signature.begin());

  if (lines[2].substr(0, trusted_prefix.size()) != trusted_prefix) {
    return bad_signature("the signature file lacks its trusted comment line");
  }
  // Kept untrimmed because the global signature covers this exact text, spaces included.
  sig.trusted_comment = std::string{lines[2].substr(trusted_prefix.size())};
  const auto global = decode_base64(trim(lines[3]), 64);
  if (!global) {
    return bad_signature("the global signature is not valid Base64");
  }
  std::ranges::copy_n(global->begin(), sig.global_signature.size(), sig.global_signature.begin());
  return sig;
}

result<void> verify(const public_key &key, const minisign_signature &sig,
                    std::span<const std::uint8_t> data) {
  if (auto global = check_global(key, sig); !global) {
    return global;
  }
  if (sig.algorithm == signature_algorithm::legacy) {
    return check_message(key, sig, data);
  }
  // The 64-byte maximum selects BLAKE2b-512, the hash that prehashed signatures are made over.
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
  return check_message(key, sig, digest);
}

result<void> verify_file(const public_key &key, const minisign_signature &sig,
                         const std::filesystem::path &file) {
  // Done before the file is opened, so a wrong key or altered comment is refused without reading
  // the package.
  if (auto global = check_global(key, sig); !global) {
    return global;
  }
  std::ifstream in{file, std::ios::binary};
  if (!in) {
    return bad_signature("cannot read the package to verify it: " +
                         std::string{std::strerror(errno)});
  }
  std::vector<char> buffer(1 << 16);
  if (sig.algorithm == signature_algorithm::legacy) {
    std::vector<std::uint8_t> whole;
    // The last read usually comes up short and fails, yet gcount still reports its bytes. A
    // 100000-byte file gives 65536, then 34464, then 0, which ends the loop.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
      whole.insert(whole.end(), buffer.begin(), buffer.begin() + in.gcount());
    }
    if (in.bad()) {
      return bad_signature("cannot read the package to verify it");
    }
    return check_message(key, sig, whole);
  }
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(buffer.data()),
                              static_cast<unsigned long long>(in.gcount()));
  }
  // The loop also ends on a read error, and only bad() tells that apart from the end of the file.
  if (in.bad()) {
    return bad_signature("cannot read the package to verify it");
  }
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash_final(&state, digest.data(), digest.size());
  return check_message(key, sig, digest);
}

// Compares the fields as exact text, so "v0.2.0" does not match "0.2.0". A missing or repeated
// field is an error too. Values end at a space or tab, so an expected name containing one cannot
// match.
result<void> check_signed_release(const minisign_signature &sig, const signed_release &want) {
  const struct {
    std::string_view name;
    const std::string &expected;
  } fields[] = {{"version", want.version}, {"file", want.file}};
  for (const auto &f : fields) {
    const auto named = comment_field(sig.trusted_comment, f.name);
    if (!named) {
      return named.err();
    }
    if (!named.value()) {
      return bad_signature("its trusted comment does not name the package's " +
                           std::string{f.name});
    }
    if (*named.value() != f.expected) {
      return bad_signature("it was made for " + std::string{f.name} + " " +
                           std::string{*named.value()} + ", not for the offered " + f.expected);
    }
  }
  return {};
}

} // namespace torvane::update
