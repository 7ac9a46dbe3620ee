#pragma once

#include "core/result.hpp"
#include "minisign.hpp"

#include <filesystem>
#include <string_view>

namespace torvane::update {

// Checks `package` against the text of its .minisig file and the configured public key, and
// that the signature was made for `release`.
[[nodiscard]] result<void> verify_package(const std::filesystem::path &package,
                                          std::string_view signature_text, std::string_view pubkey,
                                          const signed_release &release);

// Verifies, then installs over `program`. A package that fails either step is deleted and the
// installed program is left as it was.
[[nodiscard]] result<void> verify_and_install(const std::filesystem::path &package,
                                              std::string_view signature_text,
                                              std::string_view pubkey,
                                              const signed_release &release,
                                              const std::filesystem::path &program);

} // namespace torvane::update
