/*
 * Assembles the application's configuration from constants and build settings: one main window,
 * the capability, the update settings, a drawn icon and the caller's asset table. A non-empty
 * development server URL switches the main window to that server and adds its origin to the
 * capability. The app origin is then taken from that same list, so relative page URLs follow the
 * switch too.
 */
#include "config/app_config.hpp"

#include "config/build_settings.hpp"

#include <string_view>
#include <utility>

namespace torvane {
namespace {

// A 32 x 32 badge: a rounded blue square with a dark "T", drawn so no image file is needed.
icon_image default_icon() {
  constexpr int size = 32;
  icon_image icon{size, size, {}};
  icon.rgba.reserve(std::size_t{size} * size * 4);
  // Clamps the point to the square of corner centres, 6 to 25 on both axes, and measures the
  // distance to the clamped point. (0, 0) clamps to (6, 6), giving 36 + 36 = 72 > 36, so it is
  // outside; (0, 16) clamps to (6, 16), giving 36, so it is inside.
  const auto inside_rounded = [](int x, int y) {
    constexpr int radius = 6;
    const int cx = x < radius ? radius : (x > size - 1 - radius ? size - 1 - radius : x);
    const int cy = y < radius ? radius : (y > size - 1 - radius ? size - 1 - radius : y);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
  };
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Columns 7 to 24 and 14 to 17 are both centred on 15.5, the middle of the 32 columns.
      const bool bar = y >= 7 && y <= 11 && x >= 7 && x <= 24;
      const bool stem = y >= 7 && y <= 25 && x >= 14 && x <= 17;
      const rgba pixel = !inside_rounded(x, y) ? rgba{0, 0, 0, 0}
                         : (bar || stem)       ? rgba{8, 9, 13, 255}
                                               : rgba{76, 125, 255, 255};
      icon.rgba.insert(icon.rgba.end(), {pixel.r, pixel.g, pixel.b, pixel.a});
    }
  }
  return icon;
}

updater_config update_settings() {
  constexpr std::string_view endpoint = TORVANE_UPDATE_ENDPOINT;
  updater_config updater{.endpoints = {}, .pubkey = TORVANE_UPDATE_PUBKEY};
  // An empty setting must add no entry, because configured() tests only whether the list is empty,
  // not its strings.
  if (!endpoint.empty()) {
    updater.endpoints.emplace_back(endpoint);
  }
  return updater;
}

} // namespace

app_context generated_context(asset_table assets) {
  const std::string own_origin = std::string{app_scheme} + "://localhost";
  constexpr const char *dev_server_url = TORVANE_DEV_SERVER_URL;
  const std::string_view dev_server{dev_server_url};
  const bool dev = !dev_server.empty();

  window_config main_window;
  main_window.label = "main";
  main_window.url = dev ? std::string{dev_server} : own_origin + "/index.html";
  main_window.title = "Torvane工作台";
  main_window.width = 1440;
  main_window.height = 900;
  main_window.min_width = 1100;
  main_window.min_height = 700;
  main_window.center = true;
  main_window.window_theme = theme::dark;
  main_window.background = {8, 9, 13, 255};

  capability default_capability{
      .identifier = "default",
      .windows = {"main", "positions-mini"},
      .origins = {own_origin},
  };
  if (dev) {
    std::string origin{dev_server};
    if (const auto path = origin.find('/', origin.find("://") + 3); path != std::string::npos) {
      origin.erase(path);
    }
    default_capability.origins.push_back(std::move(origin));
  }
  // The last origin is the development server's if one was added, otherwise the program's own.
  // This copy must be made after the push_back above and before default_capability is moved from
  // below.
  std::string app_origin = default_capability.origins.back();

  return app_context{
      .app =
          {
              .product_name = "Torvane",
              .version = "0.1.98",
              .identifier = "com.torvane.workbench",
              .package =
                  {
                      .name = "Torvane",
                      .version = "0.1.98",
                      .authors = {},
                      .description = "Torvane工作台 - Quenby 桌面壳",
                      .package_name = "workbench-torvane",
                  },
          },
      .windows = {std::move(main_window)},
      .default_capability = std::move(default_capability),
      .updater = update_settings(),
      .default_icon = default_icon(),
      .app_origin = std::move(app_origin),
      .assets = assets,
  };
}

} // namespace torvane
