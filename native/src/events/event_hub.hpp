#pragma once

#include "channels/channel.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

// Named events with JSON payloads; listeners belong to the window whose page registered them.
// Main thread only.
class event_hub {
public:
  std::uint64_t listen(std::string event, channel handler);
  bool unlisten(std::string_view label, std::string_view event, std::uint64_t id);

  void emit(std::string_view event, const nlohmann::json &payload) const;
  void emit_to(std::string_view label, std::string_view event, const nlohmann::json &payload) const;

  // Drops a window's listeners when its page goes away.
  void forget_window(std::string_view label);

  [[nodiscard]] std::size_t listener_count() const noexcept { return m_listeners.size(); }

private:
  struct listener {
    std::uint64_t id;
    std::string event;
    channel handler;
  };
  std::vector<listener> m_listeners;
  std::uint64_t m_next_id = 1;
};

bool is_valid_event_name(std::string_view name);

} // namespace torvane
