#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/platform/native_webview.h"
#include "runtime/shells/gtk/event_queue.h"
#include "runtime/shells/gtk/g_object_ptr.h"
#include "runtime/shells/gtk/signal_connection.h"

namespace arvel::runtime::gtk {

class GtkNativeWebview;

// One `WebKitWebContext`: the website data of the web views sharing a data directory, the custom
// schemes registered on it, downloads, and the automation session when automation is allowed.
class GtkWebContext final : public platform::NativeWebContext,
                            public std::enable_shared_from_this<GtkWebContext> {
 public:
  // Main thread only. A data directory gives a website data manager whose base directories are
  // under it; none gives WebKit's default locations.
  [[nodiscard]] static std::shared_ptr<GtkWebContext> create(
      std::shared_ptr<EventQueue> events, std::optional<std::string> data_directory,
      bool automation);
  ~GtkWebContext() override;

  [[nodiscard]] const std::optional<std::string>& data_directory() const override {
    return m_data_directory;
  }
  [[nodiscard]] bool automation_allowed() const override { return m_automation; }

  [[nodiscard]] WebKitWebContext* context() const { return m_context.get(); }
  [[nodiscard]] const std::shared_ptr<EventQueue>& events() const { return m_events; }

  // Registers `scheme` once: secure and CORS-enabled, so that pages may `fetch` it, and each
  // request dispatched to the web view that made it.
  void ensure_scheme(const std::string& scheme);

  // The web views of this context, which receive its scheme requests and downloads.
  void add_webview(WebKitWebView* view, GtkNativeWebview* webview);
  void remove_webview(WebKitWebView* view);
  // The web view an automation session is given as its browsing context: the first one offered
  // while there is none.
  void set_automation_webview(WebKitWebView* view);
  [[nodiscard]] bool is_automation_webview(WebKitWebView* view) const;

  // Web views by their WebKit view; shared with the scheme callbacks, which may outlive this.
  struct Registry {
    std::unordered_map<WebKitWebView*, GtkNativeWebview*> webviews;
    WebKitWebView* automation_view = nullptr;
    [[nodiscard]] GtkNativeWebview* find(WebKitWebView* view) const;
  };

 private:
  GtkWebContext(std::shared_ptr<EventQueue> events, std::optional<std::string> data_directory,
                bool automation);

  static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer self);
  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self);
  static void on_session_will_close(WebKitAutomationSession*, gpointer self);

  std::shared_ptr<EventQueue> m_events;
  std::optional<std::string> m_data_directory;
  bool m_automation;
  std::shared_ptr<Registry> m_registry = std::make_shared<Registry>();
  std::set<std::string> m_schemes;

  GObjectPtr<WebKitWebContext> m_context;
  GObjectPtr<WebKitAutomationSession> m_session;
  std::vector<SignalConnection> m_connections;
};

}  // namespace arvel::runtime::gtk
