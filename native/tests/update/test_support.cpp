/*
 * Gives the update tests real surroundings: temp folders, keys and signatures from the minisign
 * tool, an HTTPS server run by openssl, loopback ports and a task queue. External tools are
 * started through run(), which turns a failed command into a test failure. Objects that own a
 * folder, a child process or a socket release it in their destructors, so whatever uses a folder
 * must end before the temp_dir does. The queue takes tasks from any thread and runs them on the
 * thread that calls run_until.
 */
#include "test_support.hpp"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <random>
#include <sodium.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace torvane::update::testing {

temp_dir::temp_dir() {
  auto pattern = (fs::temp_directory_path() / "torvane-update-XXXXXX").string();
  // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer that ends
  // in a null.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  m_path = name.data();
  // Readable by the unprivileged child of run_unprivileged.
  fs::permissions(m_path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

temp_dir::~temp_dir() {
  // With an error code the removal does not throw on a file system error, which a destructor must
  // not let out.
  std::error_code ignored;
  fs::remove_all(m_path, ignored);
}

// Gives an empty string for a file that cannot be opened. The wait for the HTTPS server relies on
// this, as the log may not exist yet.
std::string read_file(const fs::path &path) {
  std::ifstream in{path, std::ios::binary};
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const fs::path &path, std::string_view content) {
  std::ofstream out{path, std::ios::binary | std::ios::trunc};
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::vector<std::string> list_dir(const fs::path &path) {
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator{path}) {
    names.push_back(entry.path().filename().string());
  }
  // Folder iteration has no fixed order, and the tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::string random_bytes(std::size_t size) {
  std::string out(size, '\0');
  randombytes_buf(out.data(), out.size());
  return out;
}

std::string base64(std::string_view bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char *>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  // The length from sodium counts the closing null, so 3 bytes give 5 and the result keeps 4.
  out.pop_back();
  return out;
}

void run(const std::string &command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  // ASSERT leaves only this function; the caller goes on, with the test already marked as failed.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
}

minisign_key::minisign_key(const fs::path &folder)
    : m_public{folder / "minisign.pub"}, m_secret{folder / "minisign.key"} {
  run("minisign -G -W -f -p " + m_public.string() + " -s " + m_secret.string());
}

std::string minisign_key::public_file_text() const { return read_file(m_public); }

std::string minisign_key::configured() const { return base64(public_file_text()); }

std::string minisign_key::sign(const fs::path &file, bool prehashed,
                               std::string_view trusted_comment) const {
  const auto sig = file.string() + ".minisig";
  // Prehashed is the tool's default and -l asks for legacy. Single quotes carry the tabs of the
  // comment through the shell, so the comment itself must not contain one.
  run("minisign -S " + std::string{prehashed ? "" : "-l "} + "-s " + m_secret.string() + " -m " +
      file.string() + " -x " + sig + " -t '" + std::string{trusted_comment} + "'");
  auto text = read_file(sig);
  // The tool wrote beside the signed file, and tests that list that folder must not find it.
  fs::remove(sig);
  return text;
}

std::string release_comment(std::string_view version, std::string_view file) {
  return "timestamp:1\tfile:" + std::string{file} + "\tversion:" + std::string{version};
}

// The returned function points to this queue, so the queue must outlive every copy of it. All
// waiters are woken because they may wait for different numbers of tasks.
std::function<void(std::function<void()>)> task_queue::poster() {
  return [this](std::function<void()> task) {
    const std::lock_guard lock{m_mutex};
    m_tasks.push_back(std::move(task));
    m_ready.notify_all();
  };
}

// `done` is checked at the start and after each task, so a change that comes without a posted task
// goes unnoticed until the next one. The limit bounds the waiting as a whole, not each wait.
bool task_queue::run_until(const std::function<bool()> &done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    std::unique_lock lock{m_mutex};
    if (!m_ready.wait_until(lock, deadline, [&] { return !m_tasks.empty(); })) {
      return false;
    }
    auto task = std::move(m_tasks.front());
    m_tasks.pop_front();
    // The task runs without the lock, so it can post further tasks itself.
    lock.unlock();
    task();
  }
  return true;
}

bool task_queue::wait_for_queued(std::size_t count, std::chrono::milliseconds limit) {
  std::unique_lock lock{m_mutex};
  return m_ready.wait_for(lock, limit, [&] { return m_tasks.size() >= count; });
}

// Makes a CA, then a server key and request, then signs the request with the CA, each step using
// files of the one before. The child changes its folder before it opens the log and the
// certificate, so `folder` must be an absolute path.
https_test_server::https_test_server(const fs::path &folder)
    : m_root{folder / "www"}, m_ca{folder / "ca.pem"} {
  fs::create_directories(m_root);
  const auto tls = folder.string();
  const std::string ec = "-newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes ";
  run("openssl req -x509 " + ec + "-keyout " + tls + "/ca.key -out " + tls +
      "/ca.pem -subj /CN=torvane-test-ca -days 2");
  run("openssl req " + ec + "-keyout " + tls + "/server.key -out " + tls +
      "/server.csr -subj /CN=127.0.0.1");
  // Clients that connect to an IP address look for it among the certificate's alternative names,
  // so the common name alone would not do.
  write_file(folder / "ext.cnf", "subjectAltName=IP:127.0.0.1\n");
  run("openssl x509 -req -in " + tls + "/server.csr -CA " + tls + "/ca.pem -CAkey " + tls +
      "/ca.key -CAcreateserial -out " + tls + "/server.pem -days 2 -extfile " + tls + "/ext.cnf");

  const auto log = folder / "server.log";
  m_pid = ::fork();
  if (m_pid == 0) {
    // Never outlive a test that crashed.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // s_server looks up requested paths in its current folder.
    if (::chdir(m_root.c_str()) != 0) {
      ::_exit(127);
    }
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    const auto cert = folder / "server.pem";
    const auto key = folder / "server.key";
    ::execlp("openssl", "openssl", "s_server", "-HTTP", "-accept", "127.0.0.1:0", "-cert",
             cert.c_str(), "-key", key.c_str(), static_cast<char *>(nullptr));
    ::_exit(127);
  }
  // s_server prints "ACCEPT 127.0.0.1:<port>" once it listens.
  for (int i = 0; i < 200 && m_port == 0; ++i) {
    const auto text = read_file(log);
    // Waits for the line break too, since a log read halfway could show 438 of the port 43817.
    if (const auto at = text.find("ACCEPT 127.0.0.1:");
        at != std::string::npos && text.find('\n', at) != std::string::npos) {
      m_port = std::atoi(text.c_str() + at + 17);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds{10});
    }
  }
  if (m_port == 0) {
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
    throw std::runtime_error("openssl s_server did not start: " + read_file(log));
  }
}

https_test_server::~https_test_server() {
  if (m_pid > 0) {
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
  }
}

std::string https_test_server::url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(m_port) + "/" + std::string{path};
}

void https_test_server::serve(std::string_view path, std::string_view body, int status,
                              bool with_length) const {
  std::string response = "HTTP/1.0 " + std::to_string(status) + " Test\r\n";
  response += "Content-Type: application/octet-stream\r\n";
  if (with_length) {
    response += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  }
  response += "\r\n";
  response += body;
  // `path` must not begin with a slash: joining an absolute path would discard m_root.
  const auto file = m_root / path;
  fs::create_directories(file.parent_path());
  write_file(file, response);
}

namespace {

// The port in the address stays 0, which lets the kernel choose a free one; getsockname then tells
// which. The caller owns the returned socket.
int bind_loopback(int &port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
    throw std::runtime_error("cannot bind a loopback port");
  }
  port = ntohs(addr.sin_port);
  return fd;
}

} // namespace

silent_port::silent_port() {
  // The kernel completes connections to a listening socket by itself, so clients connect although
  // nothing here ever accepts or replies.
  m_fd = bind_loopback(m_port);
  ::listen(m_fd, 16);
}

silent_port::~silent_port() { ::close(m_fd); }

// Binds without listening and closes again, so the number was free a moment ago; nothing reserves
// it afterwards.
int closed_port() {
  int port = 0;
  ::close(bind_loopback(port));
  return port;
}

bool rerun_as_nobody_if_root() {
  if (::geteuid() != 0) {
    return false;
  }
  const auto *const test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Selects just the running test, for example InstallPackage.ReadOnlyFolderSaysPermissionDenied.
  const auto filter = std::string{"--gtest_filter="} + test->test_suite_name() + "." + test->name();
  constexpr uid_t nobody = 65534;
  // A home of its own, where the desktop settings library may keep its cache.
  const temp_dir home;
  if (::chown(home.path().c_str(), nobody, nobody) != 0) {
    ADD_FAILURE() << "cannot hand a home folder to nobody";
    return true;
  }
  std::vector<std::string> env{"HOME=" + home.path().string()};
  for (char **e = environ; *e != nullptr; ++e) {
    if (std::string_view{*e}.substr(0, 5) != "HOME=") {
      env.emplace_back(*e);
    }
  }
  std::vector<char *> envp;
  // A second loop, because adding to `env` can move its strings and would leave earlier pointers
  // dangling.
  for (auto &entry : env) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  std::string name = "torvane_update_tests";
  auto flag = filter;
  const std::array<char *, 3> argv{name.data(), flag.data(), nullptr};

  // Only async-signal-safe calls between fork and exec: the test process has threads.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The order matters: once the user id is given up, the process may no longer change its
    // groups.
    if (::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0) {
      ::execve("/proc/self/exe", argv.data(), envp.data());
    }
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // An exit status of 127 means the child could not change its user or start the program.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the run as \"nobody\" failed (exit status " << WEXITSTATUS(status) << ")";
  return true;
}

} // namespace torvane::update::testing
