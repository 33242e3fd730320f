/*
 * Declares the GTK shell's native web view: a WebKitWebView placed in a GtkNativeWindow's content
 * area that implements the platform web view interface. The constructor is private, so outside
 * code obtains instances from create, which keeps the web context and handlers and builds the view
 * into the window, either filling the content area or as a child at given bounds. GTK and WebKit
 * signals reach the static on_ handlers, whose last gpointer argument carries the object. Custom
 * scheme requests and downloads enter through handle_scheme_request and handle_download.
 */
#pragma once

#include <webkit2/webkit2.h>

#include <expected>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/platform/native_webview.h"
#include "runtime/shells/gtk/call_route.h"
#include "runtime/shells/gtk/drag_drop_controller.h"
#include "runtime/shells/gtk/g_object_ptr.h"
#include "runtime/shells/gtk/gtk_native_window.h"
#include "runtime/shells/gtk/gtk_web_context.h"
#include "runtime/shells/gtk/signal_connection.h"

namespace arvel::runtime::gtk {

// Only a pointer to it is kept here (m_placement), so the full type is not needed in this header.
struct ChildPlacement;

// A `WebKitWebView` in a window's content area: filling it, or as a child at its bounds.
class GtkNativeWebview final : public platform::NativeWebview {
 public:
  // Builds the web view into `window` and starts loading its URL. Main thread only.
  [[nodiscard]] static std::expected<std::shared_ptr<GtkNativeWebview>, std::string> create(
      GtkNativeWindow& window, std::shared_ptr<GtkWebContext> context,
      platform::WebviewAttributes attributes, platform::WebviewHandlers handlers, bool as_child);
  ~GtkNativeWebview() override;

  // No reference is added; the pointer stays valid only while something else holds the view.
  [[nodiscard]] WebKitWebView* view() const { return m_view.get(); }

  // A request for one of this web view's custom schemes.
  void handle_scheme_request(const std::string& scheme, WebKitURISchemeRequest* request);
  // A download this web view started.
  void handle_download(WebKitDownload* download);

  std::expected<void, std::string> evaluate_script(const std::string& script) override;
  // Takes the scripts by value, so callers can move a whole list in.
  std::expected<void, std::string> evaluate_scripts(std::vector<std::string> scripts) override;
  void cookies_for_url(const std::string& url, platform::CookiesDone done) override;
  void cookies(platform::CookiesDone done) override;
  void set_cookie(const platform::Cookie& cookie, platform::CookieChangeDone done) override;
  void delete_cookie(const platform::Cookie& cookie, platform::CookieChangeDone done) override;
  std::expected<void, std::string> load_url(const std::string& url) override;
  std::expected<void, std::string> reload() override;
  std::expected<void, std::string> print() override;
  std::expected<void, std::string> set_visible(bool visible) override;
  [[nodiscard]] std::expected<Rect, std::string> bounds() override;
  std::expected<void, std::string> set_bounds(const Rect& bounds) override;
  std::expected<void, std::string> focus() override;
  std::expected<void, std::string> set_zoom(double scale) override;
  void set_background_color(std::optional<platform::Rgba> color) override;
  std::expected<void, std::string> clear_all_browsing_data() override;
  [[nodiscard]] std::expected<std::string, std::string> url() override;
  std::expected<void, std::string> reparent(platform::NativeWindow& window) override;

 private:
  // Private so that instances come from create and are owned through a shared_ptr.
  GtkNativeWebview(std::shared_ptr<GtkWebContext> context, platform::WebviewHandlers handlers);
  void build(GtkNativeWindow& window, platform::WebviewAttributes attributes, bool as_child);
  void connect_signals(bool controlled_by_automation);
  void dispatch_request(std::string_view scheme, platform::HttpRequest request,
                        std::unique_ptr<platform::Responder> responder);
  [[nodiscard]] std::expected<void, std::string> check_alive() const;
  [[nodiscard]] WebKitCookieManager* cookie_manager() const;
  [[nodiscard]] std::string page_host() const;
  [[nodiscard]] double scale() const;

  // Static because GLib signals take plain function pointers; self is the user data given when
  // connecting, cast back to this object.
  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                gpointer self);
  static gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_title_changed(GObject*, GParamSpec*, gpointer self);
  static void on_close(WebKitWebView*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);

  std::shared_ptr<GtkWebContext> m_context;
  platform::WebviewHandlers m_handlers;
  // Request handlers keyed by a string; each takes the request and sole ownership of a responder
  // through which to answer it.
  std::map<std::string,
           std::function<void(platform::HttpRequest, std::unique_ptr<platform::Responder>)>>
      m_protocols;

  // Objects first, so that what watches them below goes before them.
  GObjectPtr<WebKitUserContentManager> m_content_manager;
  GObjectPtr<WebKitWebView> m_view;
  ChildPlacement* m_placement = nullptr;  // owned by the widget
  bool m_destroyed = false;
  std::unique_ptr<DragDropController> m_drag_drop;
  std::shared_ptr<CallRoute> m_calls;  // the page's call socket, once its extension sent it
  std::vector<SignalConnection> m_connections;
};

}  // namespace arvel::runtime::gtk
