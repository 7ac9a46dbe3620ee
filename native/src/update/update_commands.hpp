#pragma once

// The page's side of the update service: the "updater" commands check, download, install and
// download_and_install on the shell's router.
//
//   check {timeout?: ms}                          -> null | {version, currentVersion, date?, body?}
//   download {onEvent: channel, timeout?: ms}     -> null, after Started/Progress/Finished
//   install {}                                    -> null, then the program restarts
//   download_and_install {onEvent, timeout?}      -> null, then the program restarts

#include "channels/channel.hpp"
#include "config/app_config.hpp"
#include "router/router.hpp"
#include "update_service.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace torvane::update {

inline constexpr std::string_view service_name = "updater";

// The handlers share the service, so it lives exactly as long as the router. Replies go through
// `post` so that a download's channel messages reach the page before its promise settles.
void add_update_commands(router &r, const channel_port &channels,
                         const std::shared_ptr<update_service> &service, const post_fn &post);

// The file the program was started from. Resolve it at start: once an update has been renamed
// over it, /proc/self/exe names the old, deleted file.
[[nodiscard]] std::filesystem::path running_program();

[[nodiscard]] update_settings settings_from(const app_context &context,
                                            std::filesystem::path program);

// A shell service registration: builds the service from the shell's configuration and registers
// its commands. `Shell` offers context(), commands(), channels(), restart() and a static post().
template <class Shell> std::function<void(Shell &)> update_service_registration() {
  return [](Shell &app) {
    auto service = std::make_shared<update_service>(settings_from(app.context(), running_program()),
                                                    &Shell::post, [&app] { app.restart(); });
    add_update_commands(app.commands(), app.channels(), service, &Shell::post);
  };
}

} // namespace torvane::update
