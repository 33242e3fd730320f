#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/app/plugin.h"
#include "core/protocol/app_content_protocol.h"
#include "core/webview/webview.h"
#include "runtime/pending.h"
#include "utils/config/webview_url.h"

namespace arvel {

using protocol::WebResourceRequestHandler;

// Builds a web view: from a configuration entry or by the program.
class WebviewBuilder {
 public:
  WebviewBuilder(std::string label, config::WebviewUrl url);
  // The web-view keys of a window configuration entry.
  [[nodiscard]] static WebviewBuilder from_config(const config::WindowConfig& config);

  WebviewBuilder& on_navigation(std::function<bool(const Url&)> handler);
  WebviewBuilder& on_page_load(std::function<void(const Webview&, const PageLoadPayload&)> handler);
  WebviewBuilder& on_web_resource_request(WebResourceRequestHandler handler);
  WebviewBuilder& auto_resize();
  WebviewBuilder& bounds(runtime::Rect bounds);

  [[nodiscard]] const std::string& label() const { return m_label; }
  [[nodiscard]] runtime::WebviewAttributes& attributes() { return m_attributes; }

  // Prepares the web view for the runtime: label rule and uniqueness, URL, scripts, protocols,
  // IPC, data directory, navigation gate and page-load hook.
  [[nodiscard]] Result<runtime::PendingWebview> into_pending_webview(const AppHandle& app,
                                                                    const std::string& window_label);

 private:
  std::string m_label;
  config::WebviewUrl m_url;
  runtime::WebviewAttributes m_attributes;
  std::function<bool(const Url&)> m_navigation_handler;
  std::function<void(const Webview&, const PageLoadPayload&)> m_page_load_handler;
  WebResourceRequestHandler m_web_resource_request_handler;
};

// Attaches a web view the runtime created: makes the `Webview`, registers it, tells the plugins
// and announces it.
Webview attach_webview(const Window& window, runtime::DetachedWebview detached,
                       bool use_https_scheme);

}  // namespace arvel
