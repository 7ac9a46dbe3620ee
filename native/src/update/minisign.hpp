#pragma once

// minisign signatures, checked with libsodium.
//
// Public key (the key line of a .pub file): Base64 of "Ed" || key id (8 bytes) || Ed25519 key.
// Signature file (.minisig), four lines:
//   untrusted comment: <free text, not covered by any signature>
//   Base64 of algorithm (2 bytes) || key id (8 bytes) || Ed25519 signature (64 bytes)
//   trusted comment: <text>
//   Base64 of the global signature: Ed25519 over signature (64 bytes) || trusted comment text
// Algorithm "Ed" signs the file itself, "ED" its BLAKE2b-512 hash.

#include "core/result.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace torvane::update {

using key_id = std::array<std::uint8_t, 8>;

struct public_key {
  key_id id{};
  std::array<std::uint8_t, 32> key{};
};

enum class signature_algorithm { legacy, prehashed };

struct minisign_signature {
  signature_algorithm algorithm = signature_algorithm::prehashed;
  key_id id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// What a release's signature vouches for besides the package's bytes, named in its trusted
// comment as the fields "version:<version>" and "file:<package file name>" (tab- or
// space-separated, beside minisign's own "timestamp:"). Without them an old package, validly
// signed, could be offered under a newer version in an unsigned manifest.
struct signed_release {
  std::string version;
  std::string file;
};

// Accepts the configured form (Base64 of a whole .pub file), the .pub file text itself, or
// its bare key line.
[[nodiscard]] result<public_key> parse_public_key(std::string_view text);

[[nodiscard]] result<minisign_signature> parse_signature(std::string_view text);

// Checks key id, the global signature and the signature over `data`.
[[nodiscard]] result<void> verify(const public_key &key, const minisign_signature &sig,
                                  std::span<const std::uint8_t> data);

// As above for a file; prehashed signatures stream the file instead of loading it.
[[nodiscard]] result<void> verify_file(const public_key &key, const minisign_signature &sig,
                                       const std::filesystem::path &file);

// Checks that the trusted comment names exactly `want`. The comment is only worth this once
// verify or verify_file has accepted the signature.
[[nodiscard]] result<void> check_signed_release(const minisign_signature &sig,
                                                const signed_release &want);

} // namespace torvane::update
