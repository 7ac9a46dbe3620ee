/*
 * Binds the page's update commands to the update service. Each handler checks its arguments first,
 * so a malformed request is answered at once and changes no update state, then passes the reply on
 * as a completion callback and returns without waiting for the transfer. Downloads also carry a
 * channel for events, and their final reply takes one extra trip through the post function to stay
 * behind those events. Two helpers at the end turn the application configuration and the running
 * executable's path into the service's settings.
 */
#include "update_commands.hpp"

#include "manifest.hpp"
#include "router/args.hpp"

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

namespace torvane::update {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// Applies to check only; a download without the argument gets 0ms, which means no overall limit.
constexpr auto default_check_timeout = 30'000ms;
// Longer than any sensible transfer; guards the arithmetic, not the user.
constexpr std::int64_t max_timeout_ms = 24LL * 3600 * 1000;

// "timeout" in milliseconds: a positive integer, or absent for `fallback`.
result<std::chrono::milliseconds> timeout_arg(const json &args, std::string_view command,
                                              std::chrono::milliseconds fallback) {
  const auto found = args.find("timeout");
  if (found == args.end()) {
    return fallback;
  }
  // The type is tested first because get would throw on a string or null. An unsigned value too
  // large for int64 turns negative in the conversion and fails the <= 0 test. So 1 and 86'400'000
  // pass, while 0, 1.5 and 86'400'001 are refused.
  if (!found->is_number_integer() || found->get<std::int64_t>() <= 0 ||
      found->get<std::int64_t>() > max_timeout_ms) {
    return argument_error(command, "timeout", "expected milliseconds as a positive integer");
  }
  return std::chrono::milliseconds{found->get<std::int64_t>()};
}

struct download_args {
  std::chrono::milliseconds timeout;
  channel on_event;
};

result<download_args> parse_download_args(const invocation &inv, const channel_port &channels,
                                          std::string_view command) {
  if (auto ok = expect_only(inv.args, {"onEvent", "timeout"}, command); !ok) {
    return ok.err();
  }
  const auto timeout = timeout_arg(inv.args, command, 0ms);
  if (!timeout) {
    return timeout.err();
  }
  // Opened last, so a request with a bad timeout or an unexpected key never opens a channel.
  auto receiver = channels.open_arg(inv.from.label, inv.args, "onEvent", command);
  if (!receiver) {
    return receiver.err();
  }
  return download_args{timeout.value(), std::move(receiver).value()};
}

// Channel messages are delivered through posted tasks; posting the reply too keeps it behind
// them.
done_fn<void> reply_after_messages(reply_fn reply, post_fn post) {
  // The inner task copies reply because this lambda is not mutable, and a std::function target has
  // to be copyable.
  return [reply = std::move(reply), post = std::move(post)](result<void> outcome) {
    post([reply, outcome = std::move(outcome)] {
      if (!outcome) {
        return reply(outcome.err());
      }
      reply(json{});
    });
  };
}

} // namespace

void add_update_commands(router &r, const channel_port &channels,
                         const std::shared_ptr<update_service> &service, const post_fn &post) {
  r.add(service_name, "check", [service](invocation inv) {
    if (auto ok = expect_only(inv.args, {"timeout"}, "check"); !ok) {
      return inv.reply(ok.err());
    }
    const auto timeout = timeout_arg(inv.args, "check", default_check_timeout);
    if (!timeout) {
      return inv.reply(timeout.err());
    }
    // No channel messages precede this answer, so it skips reply_after_messages. Finding nothing
    // is a success and replies null, distinct from an error.
    service->check(timeout.value(),
                   [reply = std::move(inv.reply)](result<std::optional<update_info>> found) {
                     if (!found) {
                       return reply(found.err());
                     }
                     reply(found.value() ? json(*found.value()) : json{});
                   });
  });

  // channels is captured by reference, unlike service and post, so the port must outlive the
  // router's handlers.
  r.add(service_name, "download", [service, &channels, post](invocation inv) {
    auto args = parse_download_args(inv, channels, "download");
    if (!args) {
      return inv.reply(args.err());
    }
    service->download(
        args.value().timeout,
        [out = args.value().on_event](const download_event &e) { out.send(json(e)); },
        reply_after_messages(std::move(inv.reply), post));
  });

  r.add(service_name, "install", [service, post](invocation inv) {
    if (auto ok = expect_only(inv.args, {}, "install"); !ok) {
      return inv.reply(ok.err());
    }
    service->install(reply_after_messages(std::move(inv.reply), post));
  });

  r.add(service_name, "download_and_install", [service, &channels, post](invocation inv) {
    auto args = parse_download_args(inv, channels, "download_and_install");
    if (!args) {
      return inv.reply(args.err());
    }
    service->download_and_install(
        args.value().timeout,
        [out = args.value().on_event](const download_event &e) { out.send(json(e)); },
        reply_after_messages(std::move(inv.reply), post));
  });
}

std::filesystem::path running_program() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  // An empty path stands for failure; a download started with it ends in an io error before the
  // package is fetched.
  return ec ? std::filesystem::path{} : path;
}

update_settings settings_from(const app_context &context, std::filesystem::path program) {
  update_settings settings{.endpoints = context.updater.endpoints,
                           .pubkey = context.updater.pubkey,
                           .current_version = context.app.version,
                           .platform = std::string{current_platform()},
                           .program = std::move(program),
                           .https = {}};
  settings.https.user_agent = context.app.package.package_name + "/" + context.app.version;
  return settings;
}

} // namespace torvane::update
