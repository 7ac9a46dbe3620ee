#pragma once

#include "core/result.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace torvane {

using task = std::function<void()>;
// Runs a task on the main thread, in the order posted.
using post_fn = std::function<void(task)>;
// Hands one channel message to the page of the window `label` (main thread only).
using deliver_fn = std::function<void(const std::string &label, std::uint64_t channel,
                                      std::uint64_t index, const nlohmann::json &message)>;

// The native end of a page-side receiver. Messages carry an index so the page can keep them in
// order whatever thread sends them.
class channel {
public:
  void send(nlohmann::json message) const;

  [[nodiscard]] std::uint64_t id() const noexcept { return m_state->id; }
  [[nodiscard]] const std::string &label() const noexcept { return m_state->label; }

private:
  friend class channel_port;
  struct state {
    std::string label;
    std::uint64_t id = 0;
    std::atomic<std::uint64_t> next{0};
    post_fn post;
    deliver_fn deliver;
  };
  explicit channel(std::shared_ptr<state> s) : m_state{std::move(s)} {}
  std::shared_ptr<state> m_state;
};

class channel_port {
public:
  channel_port(post_fn post, deliver_fn deliver)
      : m_post{std::move(post)}, m_deliver{std::move(deliver)} {}

  // `ref` is the page's serialised receiver: {"__channel__": id}.
  [[nodiscard]] result<channel> open(const std::string &label, const nlohmann::json &ref) const;
  // The receiver passed as the required argument `key` of `command`; failures name both.
  [[nodiscard]] result<channel> open_arg(const std::string &label, const nlohmann::json &args,
                                         std::string_view key, std::string_view command) const;

private:
  post_fn m_post;
  deliver_fn m_deliver;
};

} // namespace torvane
