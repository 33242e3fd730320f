#pragma once

#include <functional>
#include <map>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/platform/native_window.h"
#include "runtime/platform/types.h"

namespace arvel::runtime::platform {

// The website data of the web views that share one data directory.
class NativeWebContext {
 public:
  virtual ~NativeWebContext() = default;
  [[nodiscard]] virtual const std::optional<std::string>& data_directory() const = 0;
  [[nodiscard]] virtual bool automation_allowed() const = 0;
};

// A script added to every document before its own scripts run.
struct UserScript {
  std::string source;
  bool for_main_frame_only = true;
};

struct ProxyEndpoint {
  enum class Kind { Http, Socks5 };
  Kind kind;
  std::string host;
  std::string port;  // empty when the URL gave none
  friend bool operator==(const ProxyEndpoint&, const ProxyEndpoint&) = default;
};

enum class PageLoadEvent { Started, Finished };

// What a new-window request of a page turns into.
struct NewWindowResponse {
  enum class Kind { Allow, Deny, Existing };
  Kind kind = Kind::Allow;
  // For `Existing`: the native web view to show the new page in.
  std::shared_ptr<class NativeWebview> existing;
};

// The web view's settings, as the framework hands them to the shell.
struct WebviewAttributes {
  std::string url;  // the first page; empty: about:blank
  std::optional<std::string> user_agent;
  std::vector<UserScript> initialization_scripts;
  bool transparent = false;
  bool visible = true;
  bool focus = true;
  std::optional<Rect> bounds;  // child web views only; logical
  bool devtools = false;
  bool incognito = false;
  bool autoplay = true;
  bool clipboard = false;
  bool accept_first_mouse = false;
  bool zoom_hotkeys_enabled = false;
  bool javascript_disabled = false;
  bool back_forward_navigation_gestures = false;
  bool drag_drop = true;
  std::optional<Rgba> background_color;
  std::optional<ProxyEndpoint> proxy;
  // Custom URL schemes served by the framework: scheme to handler. The handler runs on the main
  // thread; the responder may answer later, from any thread.
  std::map<std::string, std::function<void(HttpRequest, std::unique_ptr<Responder>)>>
      custom_protocols;
  // The shell names this web view to the automation session when it has one.
  bool controlled_by_automation = false;
  // Engine settings a shell applies where its engine has them and reports where it has not.
  bool allow_link_preview = true;
  std::optional<config::BackgroundThrottlingPolicy> background_throttling;
  std::optional<std::string> additional_browser_args;
};

// The framework's callbacks; each is optional. They run on the main thread.
struct WebviewHandlers {
  // A text the top page sent with `window.ipc.postMessage`: the URL of the document that sent it
  // (not the web view's, which may already name the next page), the text as body.
  std::function<void(HttpRequest)> ipc;
  // Whether navigation to the URL may proceed.
  std::function<bool(const std::string& url)> navigation;
  std::function<NewWindowResponse(const std::string& url)> new_window;
  std::function<void(PageLoadEvent, const std::string& url)> page_load;
  std::function<void(const std::string& title)> document_title_changed;
  // Whether the download may proceed; the handler may change the destination path.
  std::function<bool(const std::string& url, std::string& destination)> download_started;
  std::function<void(const std::string& url, std::optional<std::string> path, bool success)>
      download_completed;
  // Drag-and-drop of files over the web view; true when the framework handled it (the page then
  // does not see the drop).
  std::function<bool(DragDropEvent)> drag_drop;
};

using CookiesDone = std::function<void(std::expected<std::vector<Cookie>, std::string>)>;
using CookieChangeDone = std::function<void(std::expected<void, std::string>)>;

// One native web view. Every member runs on the main thread.
class NativeWebview {
 public:
  virtual ~NativeWebview() = default;

  virtual std::expected<void, std::string> evaluate_script(const std::string& script) = 0;
  // Evaluates well-formed scripts in order, each as if on its own (one that throws does not stop
  // the next); a shell may join them into one evaluation. Returns the first failure.
  virtual std::expected<void, std::string> evaluate_scripts(std::vector<std::string> scripts) {
    std::expected<void, std::string> status;
    for (const auto& script : scripts) {
      if (auto done = evaluate_script(script); !done && status) status = std::move(done);
    }
    return status;
  }
  // Cookies live in the web context's store, which answers asynchronously: `done` runs on the
  // main thread with the outcome (the shell's text on failure), possibly before the call returns
  // and possibly on a later turn of the loop. It runs at most once; a web view that goes away
  // first may drop it. Nothing here turns the loop while it waits.
  virtual void cookies_for_url(const std::string& url, CookiesDone done) = 0;
  virtual void cookies(CookiesDone done) = 0;
  virtual void set_cookie(const Cookie& cookie, CookieChangeDone done) = 0;
  virtual void delete_cookie(const Cookie& cookie, CookieChangeDone done) = 0;
  virtual std::expected<void, std::string> load_url(const std::string& url) = 0;
  virtual std::expected<void, std::string> reload() = 0;
  virtual std::expected<void, std::string> print() = 0;
  virtual std::expected<void, std::string> set_visible(bool visible) = 0;
  // Logical bounds within the window's content area.
  [[nodiscard]] virtual std::expected<Rect, std::string> bounds() = 0;
  virtual std::expected<void, std::string> set_bounds(const Rect& bounds) = 0;
  virtual std::expected<void, std::string> focus() = 0;
  virtual std::expected<void, std::string> set_zoom(double scale) = 0;
  virtual void set_background_color(std::optional<Rgba> color) = 0;
  virtual std::expected<void, std::string> clear_all_browsing_data() = 0;
  [[nodiscard]] virtual std::expected<std::string, std::string> url() = 0;
  // Moves the web view into another window's content area.
  virtual std::expected<void, std::string> reparent(NativeWindow& window) = 0;
};

}  // namespace arvel::runtime::platform
