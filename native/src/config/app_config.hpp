#pragma once

#include "assets/asset_table.hpp"

#include <cstdint>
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
  std::string url; // relative to the app origin
  std::string title;
  int width;
  int height;
  int min_width;
  int min_height;
  bool center;
  theme window_theme;
  rgba background;
};

// Which windows and pages may call the granted service commands (the grants are in grants.hpp).
struct capability {
  std::string identifier;
  std::vector<std::string> windows;
  std::vector<std::string> origins; // the program's own pages
};

struct updater_config {
  std::vector<std::string> endpoints;
  std::string pubkey;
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
