/*
 * Supplies the defaults a window starts from and reads a WindowConfig from JSON by binding each
 * field, under each of its key forms, in a table that json::read_struct walks. The struct is
 * default-constructed first, so every field begins at its header initialiser (label, title and url
 * through the default_* functions here), and read_struct overwrites only the fields the object
 * names. A failed read is handed back through ARVEL_TRY before the config is returned.
 */
#include "utils/config/window_config.h"
#include "utils/json/path.h"
#include "utils/try.h"

#include <nlohmann/json.hpp>

namespace arvel::config {

// The label a window gets when its configuration gives none; default_window_label supplies the
// initialiser of WindowConfig::label.
std::string default_window_label() {
  return "main";
}

// The initialiser of WindowConfig::title, used whenever the JSON has no "title" key.
std::string default_title() {
  return "Arvel App";
}

// The string converts to a std::filesystem::path, so the result is of kind App, not a URL.
WebviewUrl default_webview_url() {
  return WebviewUrl::app("index.html");
}

// Yields a position only when both coordinates are set.
std::optional<LogicalPosition> WindowConfig::position() const {
  // One coordinate alone gives no position: x = 100 with y unset yields nullopt, not (100, 0).
  if (!x || !y) return std::nullopt;
  return LogicalPosition{*x, *y};
}

// Called through Decode<WindowConfig>, so any JSON value holding a window reaches this function.
json::Result<WindowConfig> read_window_config(const json::Value& value) {
  // Default-constructed so that absent keys keep their initialisers: {"title": "T"} reads as width
  // 800, height 600, label "main" and title "T". Most fields accept both a kebab-case and a
  // camelCase key. "windowClassname" has only its camelCase form. "disable-input-accessory-view"
  // also takes a snake_case form, so three keys map to that one field.
  WindowConfig c;
  // Fields in declared order; an unknown key lists every form below, in this order.
  ARVEL_TRY(json::read_struct(
      value, {"WindowConfig", json::UnknownKeys::Deny, json::AbsentFields::KeepDefault},
      {
          {"label", c.label},
          {"create", c.create},
          {"url", c.url},
          {{"user-agent", "userAgent"}, c.user_agent},
          {{"drag-drop-enabled", "dragDropEnabled"}, c.drag_drop_enabled},
          {"center", c.center},
          {"x", c.x},
          {"y", c.y},
          {"width", c.width},
          {"height", c.height},
          {{"min-width", "minWidth"}, c.min_width},
          {{"min-height", "minHeight"}, c.min_height},
          {{"max-width", "maxWidth"}, c.max_width},
          {{"max-height", "maxHeight"}, c.max_height},
          {{"prevent-overflow", "preventOverflow"}, c.prevent_overflow},
          {"resizable", c.resizable},
          {"maximizable", c.maximizable},
          {"minimizable", c.minimizable},
          {"closable", c.closable},
          {"title", c.title},
          {"fullscreen", c.fullscreen},
          {"focus", c.focus},
          {"focusable", c.focusable},
          {"transparent", c.transparent},
          {"maximized", c.maximized},
          {"visible", c.visible},
          {"decorations", c.decorations},
          {{"always-on-bottom", "alwaysOnBottom"}, c.always_on_bottom},
          {{"always-on-top", "alwaysOnTop"}, c.always_on_top},
          {{"visible-on-all-workspaces", "visibleOnAllWorkspaces"}, c.visible_on_all_workspaces},
          {{"content-protected", "contentProtected"}, c.content_protected},
          {{"skip-taskbar", "skipTaskbar"}, c.skip_taskbar},
          {"windowClassname", c.window_classname},
          {"theme", c.theme},
          {{"title-bar-style", "titleBarStyle"}, c.title_bar_style},
          {{"traffic-light-position", "trafficLightPosition"}, c.traffic_light_position},
          {{"hidden-title", "hiddenTitle"}, c.hidden_title},
          {{"accept-first-mouse", "acceptFirstMouse"}, c.accept_first_mouse},
          {{"tabbing-identifier", "tabbingIdentifier"}, c.tabbing_identifier},
          {{"additional-browser-args", "additionalBrowserArgs"}, c.additional_browser_args},
          {"shadow", c.shadow},
          {{"window-effects", "windowEffects"}, c.window_effects},
          {"incognito", c.incognito},
          {"parent", c.parent},
          {{"proxy-url", "proxyUrl"}, c.proxy_url},
          {{"zoom-hotkeys-enabled", "zoomHotkeysEnabled"}, c.zoom_hotkeys_enabled},
          {{"browser-extensions-enabled", "browserExtensionsEnabled"},
           c.browser_extensions_enabled},
          {{"use-https-scheme", "useHttpsScheme"}, c.use_https_scheme},
          {"devtools", c.devtools},
          {{"background-color", "backgroundColor"}, c.background_color},
          {{"background-throttling", "backgroundThrottling"}, c.background_throttling},
          {{"javascript-disabled", "javascriptDisabled"}, c.javascript_disabled},
          {{"allow-link-preview", "allowLinkPreview"}, c.allow_link_preview},
          {{"disable-input-accessory-view", "disableInputAccessoryView",
            "disable_input_accessory_view"},
           c.disable_input_accessory_view},
          {{"data-directory", "dataDirectory"}, c.data_directory},
          {{"data-store-identifier", "dataStoreIdentifier"}, c.data_store_identifier},
          {{"scroll-bar-style", "scrollBarStyle"}, c.scroll_bar_style},
      }));
  // Reached only after read_struct succeeded, so every field holds either its default or a value
  // read from the object.
  return c;
}

}  // namespace arvel::config
