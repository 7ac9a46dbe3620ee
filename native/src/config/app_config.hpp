#pragma once

#include "assets/asset_table.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace torvane {

struct package_info {
  std::string name;
  std::string version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct identity {
  std::string product_name;
  std::string version;
  std::string identifier;
  package_info package;
};

struct rgba {
  std::uint8_t r, g, b, a;
};

enum class theme { light, dark };

struct window_config {
  std::string label;
  std::string url; // absolute, on one of the program's own origins
  std::string title;
  int width = 800;
  int height = 600;
  int min_width = 0;
  int min_height = 0;
  bool center = false;
  theme window_theme = theme::dark;
  rgba background = {8, 9, 13, 255};
  std::optional<int> x; // logical pixels; both or neither
  std::optional<int> y;
  bool resizable = true;
  bool always_on_top = false;
  bool focus = true;
};

// Which windows and pages may call the granted service commands (the grants are in grants.hpp).
struct capability {
  std::string identifier;
  std::vector<std::string> windows;
  std::vector<std::string> origins; // the program's own pages
};

// Empty in a build without update settings.
struct updater_config {
  std::vector<std::string> endpoints;
  std::string pubkey;

  // Updates need an address to ask and a key to check what comes back; with either missing the
  // program never checks.
  [[nodiscard]] bool configured() const noexcept { return !endpoints.empty() && !pubkey.empty(); }
};

struct icon_image {
  int width;
  int height;
  std::vector<std::uint8_t> rgba; // width * height * 4 bytes, row by row
};

struct app_context {
  identity app;
  std::vector<window_config> windows;
  capability default_capability;
  updater_config updater;
  icon_image default_icon;
  std::string app_origin; // where the windows load their pages from
  asset_table assets;
};

// The URL scheme through which the embedded files are served.
inline constexpr std::string_view app_scheme = "torvane";

// Builds the compiled-in configuration around the embedded files. Uses constants only.
app_context generated_context(asset_table assets);

} // namespace torvane
