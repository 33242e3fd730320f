#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/scripts/template.h"

// The scripts that every page receives before its own, rendered from the .js files of this folder.
namespace arvel::scripts {

// The operating-system name that pages see.
inline constexpr std::string_view k_os_name = "macos";
// The command that fetches a large channel message parked on the native side.
inline constexpr std::string_view k_fetch_channel_data_command = "plugin:__ARVEL_CHANNEL__|fetch";
// The page globals of the event bus: the dispatch function and the listener store.
inline constexpr std::string_view k_listeners_function_name =
    "__internal_unstable_listeners_function_id__";
inline constexpr std::string_view k_listeners_object_name =
    "__internal_unstable_listeners_object_id__";
inline constexpr std::string_view k_path_separator = "/";
inline constexpr std::string_view k_path_delimiter = ":";

// ---- Rendered once, while the application and its plugins are built. A rendering failure
// breaks an invariant of the compiled-in scripts and stops the program (`arvel::fatal`). ----

// The transport of the page, holding `invoke_key` in its own constants.
[[nodiscard]] std::string invoke_script(std::string_view invoke_key);
// The drag-region script of the window plugin.
[[nodiscard]] std::string drag_script();
// The path plugin's separator and delimiter.
[[nodiscard]] std::string path_script();
// The webview plugin's replacement of `window.print`.
[[nodiscard]] std::string print_script();
// The event plugin's `window.__ARVEL_EVENT_PLUGIN_INTERNALS__.unregisterListener`.
[[nodiscard]] std::string event_plugin_script();

// ---- Rendered for every web view. ----

// Defines `window.isArvel` and, unless present, `window.__ARVEL_INTERNALS__`.
[[nodiscard]] std::string bootstrap_script();
// The hosting window's and the web view's labels, written as JSON string literals; a label that
// is not valid UTF-8 cannot be encoded.
[[nodiscard]] RenderResult metadata_script(std::string_view window_label,
                                           std::string_view webview_label);
// Zoom hot keys, for web views that enable them.
[[nodiscard]] RenderResult zoom_hotkeys_script();
// The event bus's dispatch function.
[[nodiscard]] RenderResult event_dispatch_script();

// The pieces of the bundle script.
[[nodiscard]] RenderResult pattern_script(const nlohmann::json& pattern);
[[nodiscard]] RenderResult ipc_script(std::string_view isolation_origin);
// `protocol_scheme` is "https" or "http", after the web view's use-HTTPS-scheme flag.
[[nodiscard]] RenderResult core_script(std::string_view protocol_scheme,
                                       std::string_view invoke_key);

struct BundleInput {
  bool freeze_prototype = false;
  nlohmann::json pattern{};  // {"pattern":"brownfield"} in this program
  bool use_https_scheme = false;
  std::string invoke_key{};
};

// Freeze script (when asked), pattern, IPC routing, core and event dispatch scripts inside one
// function.
[[nodiscard]] RenderResult bundle_script(const BundleInput& input);

}  // namespace arvel::scripts
