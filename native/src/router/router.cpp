/*
 * Parses a page's raw message, checks the caller and hands the arguments to the handler registered
 * under the command's name, sending refusals through the same reply. The program's own commands
 * and service commands live in separate maps: the first need only an accepted origin, the second
 * the full permission check.
 */
#include "router/router.hpp"

#include "config/grants.hpp"

#include <algorithm>

namespace torvane {
namespace {

std::string key_of(std::string_view service, std::string_view command) {
  return std::string{service} + "." + std::string{command};
}

// True for a command that is known by name, whether granted or refused, even if no handler is
// registered for it.
bool is_listed(std::string_view service, std::string_view command) {
  const auto refused = refused_commands();
  const auto entry = std::ranges::find(refused, service, &service_commands::service);
  return is_granted(service, command) ||
         (entry != refused.end() &&
          std::ranges::find(entry->commands, command) != entry->commands.end());
}

} // namespace

void router::add(std::string_view service, std::string_view command, command_handler handler) {
  // Adding the same pair again replaces the earlier handler.
  m_services.insert_or_assign(key_of(service, command), std::move(handler));
}

void router::add_own(std::string_view command, command_handler handler) {
  m_own.insert_or_assign(std::string{command}, std::move(handler));
}

void router::dispatch(std::string_view raw, caller from, const reply_fn &reply) const {
  // Nothing a page sends may take the process down with an exception in a C callback.
  try {
    route(raw, std::move(from), reply);
  } catch (const std::exception &e) {
    // A handler must not throw after replying, or this would answer the call twice.
    reply(error{errc::failed, std::string{"internal error: "} + e.what()});
  }
}

void router::route(std::string_view raw, caller from, const reply_fn &reply) const {
  auto call = parse_call(raw);
  if (!call) {
    reply(call.err());
    return;
  }
  auto &msg = call.value();

  if (!msg.service) {
    if (auto allowed = check_origin(m_capability, from, msg.command); !allowed) {
      reply(allowed.err());
      return;
    }
    const auto handler = m_own.find(msg.command);
    if (handler == m_own.end()) {
      reply(error{errc::unknown_command, "command " + msg.command + " not found"});
      return;
    }
    handler->second({std::move(from), std::move(msg.args), reply});
    return;
  }

  const auto key = key_of(*msg.service, msg.command);
  const auto handler = m_services.find(key);
  // Without a handler, an unlisted name is unknown. A listed one goes on to the permission check,
  // so only a permitted caller learns that it is unavailable here.
  if (handler == m_services.end() && !is_listed(*msg.service, msg.command)) {
    reply(error{errc::unknown_command, "command " + key + " not found"});
    return;
  }
  if (auto allowed = check_permission(m_capability, from, *msg.service, msg.command); !allowed) {
    reply(allowed.err());
    return;
  }
  if (handler == m_services.end()) {
    reply(error{errc::unavailable, key + " is not available in the Linux shell"});
    return;
  }
  handler->second({std::move(from), std::move(msg.args), reply});
}

} // namespace torvane
