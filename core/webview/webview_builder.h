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

// What a page's request for a new window (`window.open`, a link into a new window) becomes.
struct NewWindowResponse {
  enum class Kind {
    Allow,   // the web view's own handling
    Deny,    // nothing opens
    Create,  // the page opens in `window`'s first web view; build the window before answering
  };
  Kind kind = Kind::Allow;
  std::optional<Window> window;

  [[nodiscard]] static NewWindowResponse allow() { return {Kind::Allow, std::nullopt}; }
  [[nodiscard]] static NewWindowResponse deny() { return {Kind::Deny, std::nullopt}; }
  [[nodiscard]] static NewWindowResponse create(Window window) {
    return {Kind::Create, std::move(window)};
  }
};

// Decides a page's new-window request for `url`.
using NewWindowHandler = std::function<NewWindowResponse(const Url& url)>;
// A download the page started (`Requested`, whose destination the handler may change; false
// refuses it) and its end (`Finished`; the answer is ignored).
using DownloadHandler = std::function<bool(const Webview&, runtime::DownloadEvent)>;
using DocumentTitleChangedHandler = std::function<void(const Webview&, const std::string& title)>;

// Builds a web view: from a configuration entry or by the program.
class WebviewBuilder {
 public:
  WebviewBuilder(std::string label, config::WebviewUrl url);
  // The web-view keys of a window configuration entry.
  [[nodiscard]] static WebviewBuilder from_config(const config::WindowConfig& config);

  WebviewBuilder& on_navigation(std::function<bool(const Url&)> handler);
  WebviewBuilder& on_page_load(std::function<void(const Webview&, const PageLoadPayload&)> handler);
  WebviewBuilder& on_web_resource_request(WebResourceRequestHandler handler);
  // The handlers below run on the main thread. An exception a handler throws is logged; the
  // request it was deciding is denied (a new window, a download).
  WebviewBuilder& on_new_window(NewWindowHandler handler);
  WebviewBuilder& on_download(DownloadHandler handler);
  WebviewBuilder& on_document_title_changed(DocumentTitleChangedHandler handler);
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
  NewWindowHandler m_new_window_handler;
  DownloadHandler m_download_handler;
  DocumentTitleChangedHandler m_document_title_changed_handler;
};

// Attaches a web view the runtime created: makes the `Webview`, registers it, tells the plugins
// and announces it.
Webview attach_webview(const Window& window, runtime::DetachedWebview detached,
                       bool use_https_scheme);

}  // namespace arvel
