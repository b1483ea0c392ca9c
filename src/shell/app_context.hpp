#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.hpp"
#include "shell/assets.hpp"
#include "shell/permissions.hpp"

namespace velmoria {

// One window the shell creates at start-up. Sizes are logical pixels.
struct WindowConfig {
  std::string label = "main";
  // A page of the asset table, relative to the application origin.
  std::string url = "index.html";
  std::string title = "Shell";
  double width = 800.0;
  double height = 600.0;
  std::optional<double> min_width;
  std::optional<double> min_height;
  bool center = false;
  bool visible = true;
  bool resizable = true;
  // Enables the web inspector; Ctrl+Shift+I toggles it.
  bool devtools = false;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  // Reverse-domain name; names the data and log directories.
  std::string identifier;
  std::vector<WindowConfig> windows;
  // Served with every HTML page, completed with nonces and hashes; none serves pages bare.
  std::optional<std::string> content_security_policy;
  // Settings per plug-in name, handed to that plug-in when it starts.
  std::map<std::string, nlohmann::json> plugins;
};

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
};

// "MAJOR.MINOR.PATCH", each a decimal number without leading zeros.
Result<SemanticVersion> parse_semantic_version(const std::string& text);
std::string semantic_version_text(const SemanticVersion& version);

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// Raw 8-bit RGBA samples, row by row, width * height * 4 bytes.
struct WindowIcon {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Everything the shell is built from; read-only once built.
struct AppContext {
  AppConfig config;
  PackageInfo package;
  // Used for every window (and available to a tray).
  WindowIcon default_window_icon;
  AssetTable assets;
  PermissionData permissions;
};

}  // namespace velmoria
