// Fuzzes the configuration readers: the input is JSON text, read as one window's configuration
// (`read_window_config`) and as a whole configuration file (`read_config`).
//
// Invariants: no exception escapes; a window that reads reads the same with every key written in
// its other form (kebab-case for camelCase and back), fails with an unknown-field text when a key
// no field accepts is added, and has a first page that reads back from its own text; every window
// of a configuration that reads is what `read_window_config` makes of its entry.

#include <cstdint>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_input.h"
#include "utils/config/config_reader.h"
#include "utils/config/window_config.h"
#include "utils/json/nesting.h"

namespace {

using arvel::fuzz::require;
using arvel::json::Value;

// The keys that have two forms.
constexpr std::pair<std::string_view, std::string_view> k_key_forms[] = {
    {"user-agent", "userAgent"},
    {"drag-drop-enabled", "dragDropEnabled"},
    {"min-width", "minWidth"},
    {"min-height", "minHeight"},
    {"max-width", "maxWidth"},
    {"max-height", "maxHeight"},
    {"prevent-overflow", "preventOverflow"},
    {"always-on-bottom", "alwaysOnBottom"},
    {"always-on-top", "alwaysOnTop"},
    {"visible-on-all-workspaces", "visibleOnAllWorkspaces"},
    {"content-protected", "contentProtected"},
    {"skip-taskbar", "skipTaskbar"},
    {"title-bar-style", "titleBarStyle"},
    {"traffic-light-position", "trafficLightPosition"},
    {"hidden-title", "hiddenTitle"},
    {"accept-first-mouse", "acceptFirstMouse"},
    {"tabbing-identifier", "tabbingIdentifier"},
    {"additional-browser-args", "additionalBrowserArgs"},
    {"window-effects", "windowEffects"},
    {"proxy-url", "proxyUrl"},
    {"zoom-hotkeys-enabled", "zoomHotkeysEnabled"},
    {"browser-extensions-enabled", "browserExtensionsEnabled"},
    {"use-https-scheme", "useHttpsScheme"},
    {"background-color", "backgroundColor"},
    {"background-throttling", "backgroundThrottling"},
    {"javascript-disabled", "javascriptDisabled"},
    {"allow-link-preview", "allowLinkPreview"},
    {"disable-input-accessory-view", "disableInputAccessoryView"},
    {"data-directory", "dataDirectory"},
    {"data-store-identifier", "dataStoreIdentifier"},
    {"scroll-bar-style", "scrollBarStyle"},
};

std::string other_form(const std::string& key) {
  for (const auto& [kebab, camel] : k_key_forms) {
    if (key == kebab) return std::string(camel);
    if (key == camel) return std::string(kebab);
  }
  return key;
}

void check_window(const Value& value, const arvel::config::WindowConfig& window) {
  Value swapped = Value::object();
  for (const auto& [key, member] : value.items()) swapped[other_form(key)] = member;
  if (swapped.size() == value.size()) {
    auto again = arvel::config::read_window_config(swapped);
    require(again.has_value(), "a window reads with its keys in the other form", swapped.dump());
    require(*again == window, "both key forms read the same window", swapped.dump());
  }

  Value extended = value;
  extended["no-such-field"] = true;
  auto unknown = arvel::config::read_window_config(extended);
  require(!unknown && unknown.error().message().starts_with("unknown field `no-such-field`"),
          "a key no field accepts fails the record");

  require(window.position().has_value() == (window.x && window.y),
          "a window has a position exactly when it has x and y");

  const auto page = arvel::config::WebviewUrl::parse(window.url.to_string());
  require(page == window.url, "the first page reads back from its text", window.url.to_string());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = arvel::fuzz::as_text(data, size);

  auto config = arvel::config::read_config(text);
  if (!config) require(!config.error().message().empty(), "a failure has a text");

  // Deeper text is refused by `read_config` before anything reads it.
  if (arvel::json::nesting_error(text)) {
    require(!config.has_value(), "too deep a text is no configuration");
    return 0;
  }
  const auto value = arvel::fuzz::parse_json(text);
  if (!value) {
    require(!config.has_value(), "text that is not JSON is no configuration");
    return 0;
  }

  auto window = arvel::config::read_window_config(*value);
  if (!window) {
    require(!window.error().message().empty(), "a failure has a text");
  } else {
    check_window(*value, *window);
  }

  if (config) {
    const auto app = value->find("app");
    const Value* windows = nullptr;
    if (app != value->end() && app->is_object()) {
      if (const auto found = app->find("windows"); found != app->end() && found->is_array()) {
        windows = &*found;
      }
    }
    const std::size_t count = windows ? windows->size() : 0;
    require(config->app.windows.size() == count, "every window entry becomes a window");
    for (std::size_t i = 0; i < count; ++i) {
      auto entry = arvel::config::read_window_config((*windows)[i]);
      require(entry && *entry == config->app.windows[i],
              "a configuration's window is its entry read alone");
    }
  }
  return 0;
}
