#pragma once

#include "core/result.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace torvane::update {

struct https_options {
  std::chrono::milliseconds connect_timeout{15'000};
  // A download that moves no byte for this long has stalled.
  std::chrono::seconds stall_timeout{30};
  // Extra trust anchors replacing the system's store; only tests set it.
  std::filesystem::path ca_file;
  std::string user_agent = "workbench-torvane";
};

struct text_response {
  long status = 0;
  std::string body;
};

struct download_observer {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::size_t bytes)> received;
};

// HTTPS only (redirects too), verifying the peer against the system's trust store, through the
// desktop's proxy settings (GIO's resolver, which also reads https_proxy and no_proxy).
class https_client {
public:
  explicit https_client(https_options options);

  // The whole exchange must finish within `timeout`; a body above `max_bytes` is refused.
  [[nodiscard]] result<text_response> get_text(std::string_view url,
                                               std::chrono::milliseconds timeout,
                                               std::size_t max_bytes, std::stop_token stop) const;

  // Streams a 2xx body into `fd`. A zero `timeout` leaves only the stall limit.
  [[nodiscard]] result<void> download(std::string_view url, int fd,
                                      std::chrono::milliseconds timeout,
                                      const download_observer &observer,
                                      std::stop_token stop) const;

private:
  https_options m_options;
};

} // namespace torvane::update
