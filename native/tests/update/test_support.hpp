#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace torvane::update::testing {

namespace fs = std::filesystem;

// A fresh folder under the system's temp folder, removed with everything in it.
class temp_dir {
public:
  temp_dir();
  temp_dir(const temp_dir &) = delete;
  temp_dir &operator=(const temp_dir &) = delete;
  ~temp_dir();
  [[nodiscard]] const fs::path &path() const noexcept { return m_path; }
  [[nodiscard]] fs::path operator/(std::string_view name) const { return m_path / name; }

private:
  fs::path m_path;
};

std::string read_file(const fs::path &path);
void write_file(const fs::path &path, std::string_view content);
// The names in a folder, sorted.
std::vector<std::string> list_dir(const fs::path &path);
std::string random_bytes(std::size_t size);
std::string base64(std::string_view bytes);
// Runs a shell command; fails the current test when it exits non-zero.
void run(const std::string &command);

// A minisign key pair made by the real minisign tool, without a password.
class minisign_key {
public:
  explicit minisign_key(const fs::path &folder);
  // The configured form: Base64 of the whole public-key file.
  [[nodiscard]] std::string configured() const;
  [[nodiscard]] std::string public_file_text() const;
  // Signs `file` with the real tool and answers the .minisig text.
  [[nodiscard]] std::string
  sign(const fs::path &file, bool prehashed,
       std::string_view trusted_comment = "timestamp:1\tfile:pkg\tversion:0.2.0") const;

private:
  fs::path m_public;
  fs::path m_secret;
};

// The trusted comment a release is signed with: minisign's timestamp, the file and the version.
std::string release_comment(std::string_view version, std::string_view file);

// The injected `post` of the service, drained by the test's thread.
class task_queue {
public:
  [[nodiscard]] std::function<void(std::function<void()>)> poster();
  // Runs posted tasks until `done` holds; false when `limit` passed first.
  bool run_until(const std::function<bool()> &done,
                 std::chrono::milliseconds limit = std::chrono::seconds{20});
  // Waits, running nothing, until `count` tasks are queued.
  bool wait_for_queued(std::size_t count,
                       std::chrono::milliseconds limit = std::chrono::seconds{20});

private:
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<std::function<void()>> m_tasks;
};

// An HTTPS server on 127.0.0.1 with a certificate from a CA made for the test: the real
// `openssl s_server`, answering GET /<path> with the raw HTTP response stored in <root>/<path>.
class https_test_server {
public:
  explicit https_test_server(const fs::path &folder);
  https_test_server(const https_test_server &) = delete;
  https_test_server &operator=(const https_test_server &) = delete;
  ~https_test_server();

  [[nodiscard]] std::string url(std::string_view path) const;
  [[nodiscard]] const fs::path &ca_file() const noexcept { return m_ca; }
  // Stores a response; `with_length` false leaves the body's end to the closing connection.
  void serve(std::string_view path, std::string_view body, int status = 200,
             bool with_length = true) const;

private:
  fs::path m_root;
  fs::path m_ca;
  pid_t m_pid = -1;
  int m_port = 0;
};

// A TCP port that accepts connections and never answers.
class silent_port {
public:
  silent_port();
  silent_port(const silent_port &) = delete;
  silent_port &operator=(const silent_port &) = delete;
  ~silent_port();
  [[nodiscard]] int port() const noexcept { return m_port; }

private:
  int m_fd = -1;
  int m_port = 0;
};

// A port on 127.0.0.1 where nothing listens.
int closed_port();

// Root writes through folder permissions, so a test of a read-only folder runs itself again as
// "nobody" when the tests run as root. Answers true in the root process, which then only reports
// that run's outcome; answers false where the test should go on.
bool rerun_as_nobody_if_root();

} // namespace torvane::update::testing
