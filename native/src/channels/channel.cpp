/*
 * Turns a page's serialised receiver into a handle that can send JSON back to it. Opening checks
 * the reference and copies the port's two callbacks into state shared by copies of the handle;
 * each send numbers its message and posts a task that delivers it.
 */
#include "channels/channel.hpp"

#include "router/args.hpp"

namespace torvane {

void channel::send(nlohmann::json message) const {
  const auto index = m_state->next.fetch_add(1);
  // The index is claimed before posting, so concurrent senders get distinct numbers. The task
  // holds the shared state, which therefore outlives the channel object if that is destroyed
  // first.
  m_state->post(
      [s = m_state, index, msg = std::move(message)] { s->deliver(s->label, s->id, index, msg); });
}

result<channel> channel_port::open(const std::string &label, const nlohmann::json &ref) const {
  if (!ref.is_object() || ref.size() != 1 || !ref.contains("__channel__") ||
      !ref["__channel__"].is_number_integer() || ref["__channel__"].get<std::int64_t>() < 0) {
    return error{errc::bad_argument, "expected a channel"};
  }
  auto s = std::make_shared<channel::state>();
  s->label = label;
  s->id = ref["__channel__"].get<std::uint64_t>();
  s->post = m_post;
  s->deliver = m_deliver;
  return channel{std::move(s)};
}

result<channel> channel_port::open_arg(const std::string &label, const nlohmann::json &args,
                                       std::string_view key, std::string_view command) const {
  const auto found = args.find(key);
  if (found == args.end()) {
    return argument_error(command, key, "missing required argument");
  }
  auto opened = open(label, *found);
  if (!opened) {
    return argument_error(command, key, opened.err().message);
  }
  return opened;
}

} // namespace torvane
