#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "utils/config/build_config.h"
#include "utils/config/bundle_config.h"
#include "utils/config/security_config.h"
#include "utils/config/tray_icon_config.h"
#include "utils/config/window_config.h"

namespace arvel::config {

struct AppConfig {
  // One window is created at start for each entry whose `create` flag is set.
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  std::optional<TrayIconConfig> tray_icon;
  bool macos_private_api = false;  // use of macOS private APIs
  bool with_global_arvel = false;  // inject the global scripting object into pages
  bool enable_gtk_app_id = false;  // use the identifier as the GTK application id
  friend bool operator==(const AppConfig&, const AppConfig&) = default;
};

// Per-plugin settings, by plugin name.
using PluginConfig = std::map<std::string, nlohmann::ordered_json>;

// The application's configuration, compiled into the program and read-only after start-up.
struct Config {
  std::optional<std::string> product_name;
  std::optional<std::string> main_binary_name;
  std::optional<std::string> version;
  std::string identifier;  // reverse-domain application identifier
  AppConfig app;
  BuildConfig build;
  BundleConfig bundle;
  PluginConfig plugins;
  friend bool operator==(const Config&, const Config&) = default;
};

}  // namespace arvel::config
