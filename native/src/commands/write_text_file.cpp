/*
 * Writes text sent by a page to a file and registers the command that does so. Both arguments are
 * checked before the file is opened, and the bytes then go out in a loop until none are left.
 * Failures travel back as error values that the handler passes to the reply.
 */
#include "commands/write_text_file.hpp"

#include "router/args.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace torvane {
namespace {

constexpr std::string_view command_name = "write_text_file";

std::string os_error_text(int number) {
  return std::generic_category().message(number) + " (os error " + std::to_string(number) + ")";
}

error write_failure(const std::string &path, std::string_view why) {
  return {errc::failed, "写入 " + path + " 失败：" + std::string{why}};
}

// Owns a descriptor so every path out of the write closes it; a close error is not reported.
class file_descriptor {
public:
  explicit file_descriptor(int fd) noexcept : m_fd{fd} {}
  file_descriptor(const file_descriptor &) = delete;
  file_descriptor &operator=(const file_descriptor &) = delete;
  file_descriptor(file_descriptor &&) = delete;
  file_descriptor &operator=(file_descriptor &&) = delete;
  // A failed open leaves a negative descriptor here, which must not be passed to close.
  ~file_descriptor() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }
  [[nodiscard]] int get() const noexcept { return m_fd; }

private:
  int m_fd;
};

} // namespace

result<void> write_text_file(const nlohmann::json &args) {
  // Other keys are ignored on purpose: the command accepts any object that carries these two.
  const auto path = string_arg(args, "path", command_name);
  if (!path) {
    return path.err();
  }
  const auto content = string_arg(args, "content", command_name);
  if (!content) {
    return content.err();
  }
  const auto &file = path.value();
  const auto &text = content.value();

  // c_str() ends at the first NUL for open, so "a\0b" would otherwise name the file "a".
  if (file.find('\0') != std::string::npos) {
    return write_failure(file, "file name contained an unexpected NUL byte");
  }
  // O_TRUNC empties an existing file at once, so a write that fails later leaves it empty or
  // partly written. The process umask narrows the 0666 mode of a new file.
  const file_descriptor fd{::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
  if (fd.get() < 0) {
    return write_failure(file, os_error_text(errno));
  }

  // write may take fewer bytes than asked: if 4 of 10 are taken, the view shrinks to the other 6
  // and the loop goes on. An interrupted call consumed nothing and is retried with the same view.
  // Empty content skips the loop and leaves an empty file.
  std::string_view left = text;
  while (!left.empty()) {
    const auto chunk = std::min<std::size_t>(left.size(), INT_MAX);
    const auto written = ::write(fd.get(), left.data(), chunk);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return write_failure(file, os_error_text(errno));
    }
    if (written == 0) {
      return write_failure(file, "failed to write whole buffer");
    }
    left.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

void add_own_commands(router &r) {
  r.add_own(command_name, [](const invocation &inv) {
    if (auto done = write_text_file(inv.args); !done) {
      return inv.reply(done.err());
    }
    // Success is answered with JSON null.
    inv.reply(nlohmann::json{});
  });
}

} // namespace torvane
