/*
 * Connects the page's event calls to the shared event_hub. Each command checks its argument keys
 * and then its values, and replies with the first error found, so the hub is touched only after
 * the checks have passed. A listener is tied to the calling window through inv.from.label when it
 * is added and when it is removed, while emit and emit_to may reach other windows. The handlers
 * keep references to the hub and the channel port, so both must outlive any call through the
 * router.
 */
#include "events/event_commands.hpp"

#include "router/args.hpp"

namespace torvane {
namespace {

// An error from string_arg passes through unchanged; only a string that was read is tested, so
// "sync:done" is returned and "sync done" is refused.
result<std::string> event_arg(const nlohmann::json &args, std::string_view command) {
  auto name = string_arg(args, "event", command);
  if (name && !is_valid_event_name(name.value())) {
    return argument_error(command, "event",
                          "may hold only letters, digits and the characters - / : _");
  }
  return name;
}

// A missing payload becomes JSON null, so listeners still find the key in the message.
nlohmann::json payload_of(const nlohmann::json &args) {
  const auto found = args.find("payload");
  return found == args.end() ? nlohmann::json{} : *found;
}

} // namespace

void add_event_commands(router &r, event_hub &hub, const channel_port &channels) {
  r.add("event", "emit", [&hub](const invocation &inv) {
    if (auto ok = expect_only(inv.args, {"event", "payload"}, "emit"); !ok) {
      return inv.reply(ok.err());
    }
    const auto name = event_arg(inv.args, "emit");
    if (!name) {
      return inv.reply(name.err());
    }
    hub.emit(name.value(), payload_of(inv.args));
    inv.reply(nlohmann::json{});
  });

  r.add("event", "emit_to", [&hub](const invocation &inv) {
    if (auto ok = expect_only(inv.args, {"target", "event", "payload"}, "emit_to"); !ok) {
      return inv.reply(ok.err());
    }
    const auto target = string_arg(inv.args, "target", "emit_to");
    if (!target) {
      return inv.reply(target.err());
    }
    const auto name = event_arg(inv.args, "emit_to");
    if (!name) {
      return inv.reply(name.err());
    }
    hub.emit_to(target.value(), name.value(), payload_of(inv.args));
    inv.reply(nlohmann::json{});
  });

  r.add("event", "listen", [&hub, &channels](const invocation &inv) {
    if (auto ok = expect_only(inv.args, {"event", "handler"}, "listen"); !ok) {
      return inv.reply(ok.err());
    }
    auto name = event_arg(inv.args, "listen");
    if (!name) {
      return inv.reply(name.err());
    }
    // Opened last, so a call with a refused event name opens no channel.
    auto receiver = channels.open_arg(inv.from.label, inv.args, "handler", "listen");
    if (!receiver) {
      return inv.reply(receiver.err());
    }
    inv.reply(nlohmann::json(hub.listen(std::move(name.value()), std::move(receiver.value()))));
  });

  r.add("event", "unlisten", [&hub](const invocation &inv) {
    if (auto ok = expect_only(inv.args, {"event", "eventId"}, "unlisten"); !ok) {
      return inv.reply(ok.err());
    }
    const auto name = event_arg(inv.args, "unlisten");
    if (!name) {
      return inv.reply(name.err());
    }
    // Must be a JSON integer: 3 passes, while 3.0, "3" and -1 are refused. An unsigned value above
    // the int64 range turns negative in the conversion and is refused too.
    const auto id = inv.args.find("eventId");
    if (id == inv.args.end() || !id->is_number_integer() || id->get<std::int64_t>() < 0) {
      return inv.reply(argument_error("unlisten", "eventId", "expected a listener id"));
    }
    // Removing a listener that is already gone is not an error: pages unlisten on teardown.
    hub.unlisten(inv.from.label, name.value(), id->get<std::uint64_t>());
    inv.reply(nlohmann::json{});
  });
}

} // namespace torvane
