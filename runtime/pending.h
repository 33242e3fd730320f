#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runtime/dispatch.h"
#include "runtime/platform/native_webview.h"
#include "utils/config/window_options.h"
#include "utils/url.h"

namespace arvel::config {
struct WindowConfig;
struct WindowEffectsConfig;
}  // namespace arvel::config

namespace arvel::runtime {

// Whether `label` follows the label rule: every character alphanumeric (any script) or one of
// "-", "/", ":", "_". The empty label passes.
[[nodiscard]] bool is_label_valid(std::string_view label);

// A web view created by the runtime: its label and its dispatcher.
struct DetachedWebview {
  std::string label;
  WebviewDispatch dispatcher;
};

// A window created (or being created) by the runtime.
struct DetachedWindow {
  WindowId id;
  std::string label;
  WindowDispatch dispatcher;
  std::optional<DetachedWebview> webview;
  bool use_https_scheme = false;
};

struct InitializationScript {
  std::string script;
  bool for_main_frame_only = true;
  friend bool operator==(const InitializationScript&, const InitializationScript&) = default;
};

// The web-view keys of the window configuration, as the runtime applies them.
struct WebviewAttributes {
  std::string url;
  std::optional<std::string> user_agent;
  std::vector<InitializationScript> initialization_scripts;
  std::optional<std::string> data_directory;
  std::optional<config::DataStoreIdentifier> data_store_identifier;
  bool drag_drop_handler_enabled = true;
  bool clipboard = false;
  bool accept_first_mouse = false;
  bool incognito = false;
  bool transparent = false;
  bool focus = true;
  bool visible = true;
  bool autoplay = true;
  bool auto_resize = false;
  std::optional<bool> devtools;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  bool javascript_disabled = false;
  bool back_forward_navigation_gestures = false;
  bool allow_link_preview = true;
  std::optional<Rect> bounds;  // child web views
  std::optional<Url> proxy_url;
  std::optional<platform::Rgba> background_color;
  std::optional<std::string> additional_browser_args;
  std::optional<config::BackgroundThrottlingPolicy> background_throttling;

  // The web-view keys of a window configuration entry; `url` is left to the caller, which
  // resolves it against the application's origin.
  [[nodiscard]] static WebviewAttributes from_config(const config::WindowConfig& config);
};

// What a page's request to open a new window turns into.
struct NewWindowResponse {
  enum class Kind { Allow, Deny, Create };
  Kind kind = Kind::Allow;
  WindowId window_id = 0;  // for `Create`: the window whose first web view shows the page
};

namespace download_event {
// `destination` may be changed by the handler.
struct Requested { Url url; std::string* destination; };
struct Finished { Url url; std::optional<std::string> path; bool success; };
}  // namespace download_event
using DownloadEvent = std::variant<download_event::Requested, download_event::Finished>;

using UriSchemeProtocolHandler = std::function<void(
    const std::string& webview_label, platform::HttpRequest, std::unique_ptr<platform::Responder>)>;
using WebviewIpcHandler = std::function<void(DetachedWebview, platform::HttpRequest)>;
using NavigationHandler = std::function<bool(const Url&)>;
using NewWindowHandler = std::function<NewWindowResponse(const Url&)>;
using OnPageLoadHandler = std::function<void(const Url&, platform::PageLoadEvent)>;
using DocumentTitleChangedHandler = std::function<void(const std::string&)>;
using DownloadHandler = std::function<bool(DownloadEvent)>;

// A web view the framework has prepared and the runtime is to create.
struct PendingWebview {
  WebviewAttributes attributes;
  std::map<std::string, UriSchemeProtocolHandler> uri_scheme_protocols;
  std::string label;
  WebviewIpcHandler ipc_handler;
  NavigationHandler navigation_handler;
  NewWindowHandler new_window_handler;
  OnPageLoadHandler on_page_load_handler;
  DocumentTitleChangedHandler document_title_changed_handler;
  DownloadHandler download_handler;

  // Checks the label rule: `InvalidWindowLabel` otherwise.
  [[nodiscard]] static RuntimeResult<PendingWebview> create(WebviewAttributes attributes,
                                                            std::string label);
};

// A window the framework has prepared and the runtime is to create.
struct PendingWindow {
  platform::WindowAttributes attributes;
  bool center = false;
  // The size the window must leave free within its monitor's work area.
  std::optional<Size> prevent_overflow;
  std::string label;
  std::optional<PendingWebview> webview;
  // The window this one is a child of (transient for, on a desktop that has the notion).
  std::optional<WindowId> parent;

  // Checks the label rule: `InvalidWindowLabel` otherwise.
  [[nodiscard]] static RuntimeResult<PendingWindow> create(platform::WindowAttributes attributes,
                                                           std::string label);

  // The window keys of a configuration entry (everything but the web view).
  [[nodiscard]] static platform::WindowAttributes attributes_from_config(
      const config::WindowConfig& config);
  [[nodiscard]] static std::optional<Size> prevent_overflow_from_config(
      const config::WindowConfig& config);
  // The window effects of the configuration or of a command, as the shell takes them.
  [[nodiscard]] static platform::WindowEffects effects_from_config(
      const config::WindowEffectsConfig& effects);
};

}  // namespace arvel::runtime
