#pragma once

#include "config/app_config.hpp"
#include "router/message.hpp"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

namespace torvane {

using reply_fn = std::function<void(result<nlohmann::json>)>;

struct invocation {
  caller from;
  nlohmann::json args;
  reply_fn reply; // called exactly once, on the main thread
};

using command_handler = std::function<void(const invocation &)>;

// Checks and routes every call a page makes; handlers answer through the invocation's reply.
class router {
public:
  explicit router(capability cap) : m_capability{std::move(cap)} {}

  // A service command, subject to the capability's grants.
  void add(std::string_view service, std::string_view command, command_handler handler);
  // One of the program's own commands: any window of our own pages may call it.
  void add_own(std::string_view command, command_handler handler);

  void dispatch(std::string_view raw, caller from, const reply_fn &reply) const;

  [[nodiscard]] const capability &permissions() const noexcept { return m_capability; }

private:
  void route(std::string_view raw, caller from, const reply_fn &reply) const;

  capability m_capability;
  std::unordered_map<std::string, command_handler> m_services;
  std::unordered_map<std::string, command_handler> m_own;
};

} // namespace torvane
