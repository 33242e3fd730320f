#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace arvel::config {

// The tray icon the application creates at start.
struct TrayIconConfig {
  std::optional<std::string> id;  // "main" when absent
  std::filesystem::path icon_path;
  bool icon_as_template = false;
  bool menu_on_left_click = true;  // superseded by show_menu_on_left_click
  bool show_menu_on_left_click = true;
  std::optional<std::string> title;
  std::optional<std::string> tooltip;
  friend bool operator==(const TrayIconConfig&, const TrayIconConfig&) = default;
};

}  // namespace arvel::config
