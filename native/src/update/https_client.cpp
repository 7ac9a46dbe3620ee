/*
 * Runs blocking HTTPS requests through libcurl, either collecting a text body in memory or writing
 * a package to a file descriptor while an observer follows along. Both methods fill a transfer,
 * let make_handle set up a fresh curl handle around it, perform the request and translate the
 * outcome. The curl callbacks work on that same transfer and leave the reason for an abort in it,
 * since curl's own code is too general to tell. The transfer and the message buffer must therefore
 * outlive the handle.
 */
#include "https_client.hpp"

#include "package_file.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <curl/curl.h>
#include <gio/gio.h>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace torvane::update {
namespace {

struct curl_deleter {
  void operator()(CURL *handle) const noexcept { curl_easy_cleanup(handle); }
};
using curl_ptr = std::unique_ptr<CURL, curl_deleter>;

struct strv_deleter {
  void operator()(gchar **v) const noexcept { g_strfreev(v); }
};
struct error_deleter {
  // g_error_free needs a real error; unique_ptr skips the deleter when the pointer is null.
  void operator()(GError *e) const noexcept { g_error_free(e); }
};

// The desktop's proxy for `url`, from its settings or the environment as GIO reads them; empty
// for a direct connection, where curl's own reading of the environment still applies.
std::string system_proxy(const std::string &url) {
  GError *raw_error = nullptr;
  const std::unique_ptr<gchar *, strv_deleter> proxies{
      g_proxy_resolver_lookup(g_proxy_resolver_get_default(), url.c_str(), nullptr, &raw_error)};
  // Owned only to be freed: a failed lookup leaves no proxies and ends as an empty result.
  const std::unique_ptr<GError, error_deleter> failed{raw_error};
  if (!proxies || proxies.get()[0] == nullptr ||
      std::string_view{proxies.get()[0]} == "direct://") {
    return {};
  }
  return proxies.get()[0];
}

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State shared between a request and its callbacks. A non-null text selects collecting in memory,
// up to max_bytes; otherwise fd and observer must both be set.
struct transfer {
  std::stop_token stop;
  std::size_t max_bytes = 0;
  std::string *text = nullptr;
  int fd = -1;
  const download_observer *observer = nullptr;
  CURL *handle = nullptr;
  bool started = false;
  bool too_large = false;
  int write_errno = 0;
};

int on_progress(void *user, curl_off_t /*dltotal*/, curl_off_t /*dlnow*/, curl_off_t /*ultotal*/,
                curl_off_t /*ulnow*/) {
  // A non-zero return makes curl abort. Curl also calls this while no data moves, so a stop
  // request is noticed on a silent connection.
  return static_cast<transfer *>(user)->stop.stop_requested() ? 1 : 0;
}

void announce_start(transfer &t) {
  // Reports the start at most once, and not at all for text requests, which have no observer.
  if (t.started || t.observer == nullptr) {
    return;
  }
  t.started = true;
  // Curl gives -1 when the server sent no length, and the observer then gets an empty optional.
  curl_off_t length = -1;
  curl_easy_getinfo(t.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  t.observer->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                  : std::nullopt);
}

bool is_success(CURL *handle) {
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  return status >= 200 && status < 300;
}

std::size_t on_data(char *data, std::size_t size, std::size_t count, void *user) {
  auto &t = *static_cast<transfer *>(user);
  const auto bytes = size * count;
  if (t.text != nullptr) {
    // Checked before appending, so the body never passes the limit: with a limit of 100 and 90
    // bytes held, 10 more fit but 11 abort. Returning fewer bytes than were offered is what makes
    // curl stop.
    if (t.text->size() + bytes > t.max_bytes) {
      t.too_large = true;
      return 0;
    }
    t.text->append(data, bytes);
    return bytes;
  }
  // An error page's body is not the package.
  if (!is_success(t.handle)) {
    // Claiming the bytes as handled lets the transfer finish normally, so download can report the
    // HTTP status instead of a write error.
    return bytes;
  }
  announce_start(t);
  for (std::size_t done = 0; done < bytes;) {
    // One write may take only part of the data: if 10000 of 16384 bytes go out, the next round
    // offers the remaining 6384.
    const auto n = ::write(t.fd, data + done, bytes - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      // Saved at once, because later calls may overwrite errno before transfer_error reads it.
      t.write_errno = errno;
      return 0;
    }
    done += static_cast<std::size_t>(n);
  }
  t.observer->received(bytes);
  return bytes;
}

curl_ptr make_handle(const https_options &options, std::string_view url,
                     std::chrono::milliseconds timeout, transfer &t,
                     std::array<char, CURL_ERROR_SIZE> &message) {
  global_init();
  curl_ptr handle{curl_easy_init()};
  if (!handle) {
    return handle;
  }
  auto *h = handle.get();
  t.handle = h;
  // A string_view need not end in a null byte, which curl requires. Curl copies string options, so
  // this local and the proxy may go away on return; the error buffer and the transfer are kept as
  // bare pointers.
  const std::string address{url};
  curl_easy_setopt(h, CURLOPT_URL, address.c_str());
  if (const auto proxy = system_proxy(address); !proxy.empty()) {
    curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());
  }
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  // Redirects are held to HTTPS too, so a server cannot send the request on to plain HTTP.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  // Keeps curl from using signals for its time-outs, which would be unsuitable with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_USERAGENT, options.user_agent.c_str());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(options.connect_timeout.count()));
  // Zero or less sets no overall limit; the stall limit below still ends a dead transfer.
  if (timeout.count() > 0) {
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  }
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Curl reads this count as seconds: staying below one byte per second for that long ends the
  // transfer as timed out.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stall_timeout.count()));
  if (!options.ca_file.empty()) {
    curl_easy_setopt(h, CURLOPT_CAINFO, options.ca_file.c_str());
    // Clears the default certificate directory, so that only the authorities in ca_file are
    // accepted.
    curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
  }
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, message.data());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  // Progress calls are off by default; without this line on_progress would not run and stop
  // requests would be ignored.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  return handle;
}

std::string describe(CURLcode code, const std::array<char, CURL_ERROR_SIZE> &message) {
  // Curl does not fill the buffer for every failure. Callers zero it first, so an empty message
  // reliably means the general text is needed.
  return message[0] != '\0' ? std::string{message.data()} : std::string{curl_easy_strerror(code)};
}

// A stalled transfer is a time-out too, and curl does not always say so: the page recognises
// time-outs by the words "timed out".
error transfer_error(CURLcode code, const transfer &t,
                     const std::array<char, CURL_ERROR_SIZE> &message) {
  // Comes first, because a stop reaches curl as a mere callback abort. The saved errno is likewise
  // tested before falling back to a network error.
  if (t.stop.stop_requested()) {
    return error{errc::cancelled, "cancelled"};
  }
  if (code == CURLE_OPERATION_TIMEDOUT) {
    return error{errc::timed_out, "timed out: " + describe(code, message)};
  }
  if (t.write_errno != 0) {
    return file_error(t.write_errno, "cannot write the update package");
  }
  return error{errc::network, describe(code, message)};
}

} // namespace

https_client::https_client(https_options options) : m_options{std::move(options)} { global_init(); }

result<text_response> https_client::get_text(std::string_view url,
                                             std::chrono::milliseconds timeout,
                                             std::size_t max_bytes, std::stop_token stop) const {
  text_response response;
  transfer t{.stop = std::move(stop), .max_bytes = max_bytes, .text = &response.body};
  std::array<char, CURL_ERROR_SIZE> message{};
  const auto handle = make_handle(m_options, url, timeout, t, message);
  if (!handle) {
    return error{errc::network, "cannot start an HTTPS request"};
  }
  const auto code = curl_easy_perform(handle.get());
  // Tested before the code, since hitting the limit also makes curl fail and would otherwise be
  // reported as a network error.
  if (t.too_large) {
    return error{errc::bad_release,
                 "the answer is larger than " + std::to_string(max_bytes) + " bytes"};
  }
  if (code != CURLE_OK) {
    return transfer_error(code, t, message);
  }
  // An HTTP error is no failure here: a 404 returns its status and body for the caller to judge.
  curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

// The descriptor stays the caller's and is not closed here. Data goes in from its current
// position, and a failed download may leave part of the package behind.
result<void> https_client::download(std::string_view url, int fd, std::chrono::milliseconds timeout,
                                    const download_observer &observer, std::stop_token stop) const {
  transfer t{.stop = std::move(stop), .fd = fd, .observer = &observer};
  std::array<char, CURL_ERROR_SIZE> message{};
  const auto handle = make_handle(m_options, url, timeout, t, message);
  if (!handle) {
    return error{errc::network, "cannot start an HTTPS request"};
  }
  const auto code = curl_easy_perform(handle.get());
  if (code != CURLE_OK) {
    return transfer_error(code, t, message);
  }
  long status = 0;
  curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status >= 300) {
    return error{errc::network, "the server answered HTTP " + std::to_string(status)};
  }
  // An empty body never reached the data callback.
  announce_start(t);
  return {};
}

} // namespace torvane::update
