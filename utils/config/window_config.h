#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "utils/config/color.h"
#include "utils/config/webview_url.h"
#include "utils/config/window_effects.h"
#include "utils/config/window_options_json.h"
#include "utils/json/decode.h"
#include "utils/url.h"

namespace arvel::config {

// The defaults a window takes when its configuration or its creator gives none.
[[nodiscard]] std::string default_window_label();  // "main"
[[nodiscard]] std::string default_title();         // "Arvel App"
[[nodiscard]] WebviewUrl default_webview_url();    // the application path "index.html"

// One window and its web view. Lengths are logical pixels. Fields are in their declared order;
// `read_window_config` gives each one's JSON key forms (kebab-case and camelCase).
struct WindowConfig {
  std::string label = default_window_label();
  bool create = true;  // create this window at start-up
  WebviewUrl url = default_webview_url();
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;  // native file drag-and-drop handling
  bool center = false;
  std::optional<double> x;  // used only together with `y`
  std::optional<double> y;  // used only together with `x`
  double width = 800.0;     // inner size
  double height = 600.0;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<PreventOverflowConfig> prevent_overflow;  // keep inside the work area
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title = default_title();
  bool fullscreen = false;
  bool focus = true;  // take focus when created
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;  // native frame and title bar
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;  // exclude the contents from screen capture
  bool skip_taskbar = false;
  std::optional<std::string> window_classname;
  std::optional<Theme> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::Visible;
  std::optional<LogicalPosition> traffic_light_position;  // of the window buttons
  bool hidden_title = false;
  bool accept_first_mouse = false;                // an activating click also reaches the content
  std::optional<std::string> tabbing_identifier;  // native window-tab group
  std::optional<std::string> additional_browser_args;
  bool shadow = true;
  std::optional<WindowEffectsConfig> window_effects;
  bool incognito = false;             // non-persistent web-view storage
  std::optional<std::string> parent;  // label of the parent window
  std::optional<Url> proxy_url;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  std::optional<bool> devtools;
  std::optional<Color> background_color;
  std::optional<BackgroundThrottlingPolicy> background_throttling;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool disable_input_accessory_view = false;
  std::optional<std::filesystem::path> data_directory;
  std::optional<DataStoreIdentifier> data_store_identifier;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;

  // The configured position, only when both `x` and `y` are set.
  [[nodiscard]] std::optional<LogicalPosition> position() const;

  friend bool operator==(const WindowConfig&, const WindowConfig&) = default;
};

// Reads a window configuration from a JSON object, key by key in document order. A key that no
// field accepts, a field given twice under any of its forms, or a value of the wrong type fails
// the whole record; fields not given keep their defaults.
[[nodiscard]] json::Result<WindowConfig> read_window_config(const json::Value& value);

}  // namespace arvel::config

namespace arvel::json {
template <>
struct Decode<config::WindowConfig> {
  static Result<config::WindowConfig> decode(const Value& value) {
    return config::read_window_config(value);
  }
};
}  // namespace arvel::json
