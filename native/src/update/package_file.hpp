#pragma once

#include "core/result.hpp"

#include <filesystem>
#include <string_view>

namespace torvane::update {

// A failed write: refusals (EACCES, EPERM, EROFS) say "permission denied", the page's cue for
// "no right to install".
[[nodiscard]] error file_error(int errno_value, std::string_view what);

// The package being downloaded, in a private file beside the installed program so that the
// final rename stays on one file system. Deleted on destruction unless kept.
class staged_package {
public:
  [[nodiscard]] static result<staged_package> create_beside(const std::filesystem::path &program);

  staged_package(staged_package &&other) noexcept;
  staged_package &operator=(staged_package &&other) noexcept;
  staged_package(const staged_package &) = delete;
  staged_package &operator=(const staged_package &) = delete;
  ~staged_package();

  [[nodiscard]] int fd() const noexcept { return m_fd; }
  [[nodiscard]] const std::filesystem::path &path() const noexcept { return m_path; }

  // Flushes and closes the file.
  [[nodiscard]] result<void> finish();
  // Leaves the file on disk; the caller owns it from now on.
  std::filesystem::path keep() &&;

private:
  staged_package(std::filesystem::path path, int fd) : m_path{std::move(path)}, m_fd{fd} {}
  void discard() noexcept;

  std::filesystem::path m_path;
  int m_fd = -1;
};

// Makes `package` executable, flushes it and renames it over `program`, so the program is at
// every moment either the old or the new file. On failure the package is deleted and the old
// program stays.
[[nodiscard]] result<void> install_package(const std::filesystem::path &package,
                                           const std::filesystem::path &program);

} // namespace torvane::update
