/*
 * Decides whether a downloaded package may replace the installed program, and replaces it only
 * after the key, the signature and the named release have all been accepted.
 */
#include "installer.hpp"

#include "minisign.hpp"
#include "package_file.hpp"

#include <unistd.h>

namespace torvane::update {

result<void> verify_package(const std::filesystem::path &package, std::string_view signature_text,
                            std::string_view pubkey, const signed_release &release) {
  const auto key = parse_public_key(pubkey);
  if (!key) {
    return key.err();
  }
  const auto sig = parse_signature(signature_text);
  if (!sig) {
    return sig.err();
  }
  if (auto verified = verify_file(key.value(), sig.value(), package); !verified) {
    return verified;
  }
  // Must come after verify_file: until the global signature has been checked, the trusted comment
  // compared here could say anything.
  return check_signed_release(sig.value(), release);
}

result<void> verify_and_install(const std::filesystem::path &package,
                                std::string_view signature_text, std::string_view pubkey,
                                const signed_release &release,
                                const std::filesystem::path &program) {
  if (auto verified = verify_package(package, signature_text, pubkey, release); !verified) {
    ::unlink(package.c_str());
    return verified;
  }
  // install_package deletes the package on its own failures, so only a failed verification unlinks
  // it above.
  return install_package(package, program);
}

} // namespace torvane::update
