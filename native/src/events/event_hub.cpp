/*
 * Keeps listeners in one vector in order of registration and finds them by linear search. The id
 * from listen goes out with each message to that listener and is needed again to remove it.
 */
#include "events/event_hub.hpp"

#include <algorithm>

namespace torvane {

std::uint64_t event_hub::listen(std::string event, channel handler) {
  // Counts up from 1 and is not reset, so the id of a removed listener is not given out again.
  const auto id = m_next_id++;
  m_listeners.push_back({id, std::move(event), std::move(handler)});
  return id;
}

// Id, event and label must all match, so one window cannot remove another's listener by passing
// its id.
bool event_hub::unlisten(std::string_view label, std::string_view event, std::uint64_t id) {
  return std::erase_if(m_listeners, [&](const listener &l) {
           return l.id == id && l.event == event && l.handler.label() == label;
         }) > 0;
}

void event_hub::emit(std::string_view event, const nlohmann::json &payload) const {
  for (const auto &l : m_listeners) {
    if (l.event == event) {
      l.handler.send({{"event", event}, {"id", l.id}, {"payload", payload}});
    }
  }
}

void event_hub::emit_to(std::string_view label, std::string_view event,
                        const nlohmann::json &payload) const {
  for (const auto &l : m_listeners) {
    if (l.event == event && l.handler.label() == label) {
      l.handler.send({{"event", event}, {"id", l.id}, {"payload", payload}});
    }
  }
}

void event_hub::forget_window(std::string_view label) {
  std::erase_if(m_listeners, [&](const listener &l) { return l.handler.label() == label; });
}

// Compares byte ranges, so the result does not depend on the locale and non-ASCII letters are
// refused.
bool is_valid_event_name(std::string_view name) {
  return !name.empty() && std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

} // namespace torvane
