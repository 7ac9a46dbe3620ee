/*
 * Stages a download in a temporary file next to the program and later swaps it into place. A
 * staged_package owns both descriptor and file until keep hands the path over; install_package
 * then works on the path alone. The usual order is create_beside, writing through fd, finish,
 * keep, install.
 */
#include "package_file.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace torvane::update {
namespace {

// The rename is durable only once the folder's entry is on disk; a failure here changes nothing
// about which program is installed, so it is not reported.
void sync_folder(const std::filesystem::path &folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

std::filesystem::path folder_of(const std::filesystem::path &program) {
  const auto parent = program.parent_path();
  // A bare program name has no parent, and an empty path cannot be opened as a folder.
  return parent.empty() ? std::filesystem::path{"."} : parent;
}

} // namespace

error file_error(int errno_value, std::string_view what) {
  const std::string reason = std::strerror(errno_value);
  if (errno_value == EACCES || errno_value == EPERM || errno_value == EROFS) {
    return error{errc::permission_denied,
                 "permission denied: " + std::string{what} + " (" + reason + ")"};
  }
  return error{errc::io, std::string{what} + ": " + reason};
}

result<staged_package> staged_package::create_beside(const std::filesystem::path &program) {
  const auto folder = folder_of(program);
  auto pattern = (folder / ("." + program.filename().string() + ".update-XXXXXX")).string();
  // mkostemp overwrites the six X characters in place, so it needs a writable, NUL-terminated
  // copy. For /opt/app the file becomes something like /opt/.app.update-a1B2c3.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    return file_error(errno, "cannot write the update into " + folder.string());
  }
  return staged_package{std::filesystem::path{name.data()}, fd};
}

staged_package::staged_package(staged_package &&other) noexcept
    : m_path{std::move(other.m_path)}, m_fd{other.m_fd} {
  // Without this the source's destructor could still unlink the file and close the descriptor that
  // now belong to this object.
  other.m_path.clear();
  other.m_fd = -1;
}

staged_package &staged_package::operator=(staged_package &&other) noexcept {
  if (this != &other) {
    // The file held so far is deleted before the new one is taken over.
    discard();
    m_path = std::move(other.m_path);
    m_fd = other.m_fd;
    other.m_path.clear();
    other.m_fd = -1;
  }
  return *this;
}

staged_package::~staged_package() { discard(); }

void staged_package::discard() noexcept {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (!m_path.empty()) {
    ::unlink(m_path.c_str());
    m_path.clear();
  }
}

result<void> staged_package::finish() {
  if (::fsync(m_fd) != 0) {
    return file_error(errno, "cannot flush the update package");
  }
  const int fd = m_fd;
  // Cleared before close so that discard cannot close the same number again, even when close
  // reports an error.
  m_fd = -1;
  if (::close(fd) != 0) {
    return file_error(errno, "cannot flush the update package");
  }
  return {};
}

std::filesystem::path staged_package::keep() && {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  auto path = std::move(m_path);
  // With the path empty, the destructor has nothing left to delete.
  m_path.clear();
  return path;
}

result<void> install_package(const std::filesystem::path &package,
                             const std::filesystem::path &program) {
  const auto fail = [&](int err, std::string_view what) -> result<void> {
    ::unlink(package.c_str());
    return file_error(err, what);
  };
  // Keep the installed program's permissions, made runnable.
  mode_t mode = 0755;
  if (struct stat old{}; ::stat(program.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    // Keeps the special bits and adds execute for everyone: 0644 becomes 0755 and 0600 becomes
    // 0711.
    mode = (old.st_mode & 07777) | 0111;
  }
  const int fd = ::open(package.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    return fail(errno, "cannot open the update package");
  }
  // Mode and contents reach the disk before the rename, so a crash cannot leave the program's name
  // on a half-written file.
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
    // Saved because close may overwrite errno.
    const int err = errno;
    ::close(fd);
    return fail(err, "cannot prepare the update package");
  }
  ::close(fd);
  if (::rename(package.c_str(), program.c_str()) != 0) {
    return fail(errno, "cannot replace " + program.string());
  }
  sync_folder(folder_of(program));
  return {};
}

} // namespace torvane::update
