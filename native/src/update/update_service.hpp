#pragma once

// The update service behind the page's check, download, install and download_and_install.
// Network work and hashing run on a worker thread; every callback is delivered through the
// injected `post`, which the shell points at its main loop (tests at a queue of their own).

#include "core/result.hpp"
#include "https_client.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace torvane::update {

struct update_settings {
  // Release manifest addresses, tried in order.
  std::vector<std::string> endpoints;
  // The configured minisign public key (Base64 of the .pub file).
  std::string pubkey;
  std::string current_version;
  std::string platform;
  // The file a successful install replaces.
  std::filesystem::path program;
  https_options https;
};

// What a check found. Serialised for the page as
// {"version", "currentVersion", "date"?, "body"?}.
struct update_info {
  std::string version;
  std::string current_version;
  std::optional<std::string> date;
  std::optional<std::string> body;
};

// Serialised as {"event":"Started","data":{"contentLength"?}}, {"event":"Progress",
// "data":{"chunkLength"}} and {"event":"Finished"}.
struct download_event {
  enum class kind { started, progress, finished };
  kind what = kind::started;
  std::optional<std::uint64_t> content_length;
  std::uint64_t chunk_length = 0;
};

void to_json(nlohmann::json &out, const update_info &info);
void to_json(nlohmann::json &out, const download_event &event);

using post_fn = std::function<void(std::function<void()>)>;
template <class T> using done_fn = std::function<void(result<T>)>;
using event_fn = std::function<void(const download_event &)>;

class update_service {
public:
  // `restart` runs on the posting thread after a successful install has been answered.
  update_service(update_settings settings, post_fn post, std::function<void()> restart);
  update_service(const update_service &) = delete;
  update_service &operator=(const update_service &) = delete;
  update_service(update_service &&) = delete;
  update_service &operator=(update_service &&) = delete;
  ~update_service();

  // Answers nothing when no strictly newer release exists. A found release is remembered for
  // the download and install calls that follow. Without an endpoint or a key it fails at once,
  // asking no server.
  void check(std::chrono::milliseconds timeout, done_fn<std::optional<update_info>> done);

  // Streams the remembered release beside the program and verifies its signature; a package
  // that fails is deleted at once. `timeout` zero means no overall limit.
  void download(std::chrono::milliseconds timeout, event_fn on_event, done_fn<void> done);

  // Verifies the downloaded package again, installs it and then restarts.
  void install(done_fn<void> done);

  void download_and_install(std::chrono::milliseconds timeout, event_fn on_event,
                            done_fn<void> done);

private:
  struct state;
  void run(std::function<void(std::stop_token)> work);
  void start_download(std::chrono::milliseconds timeout, event_fn on_event, done_fn<void> done,
                      bool then_install);

  std::shared_ptr<state> m_state;
  post_fn m_post;
  // Last member: joined first on destruction, before the state it reads goes away.
  std::jthread m_worker;
};

} // namespace torvane::update
