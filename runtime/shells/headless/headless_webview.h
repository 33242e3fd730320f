#pragma once

#include <chrono>
#include <expected>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/platform/native_webview.h"
#include "runtime/shells/headless/headless_desktop.h"
#include "runtime/shells/headless/headless_web_context.h"

namespace arvel::runtime::headless {

class HeadlessWindow;

// A page request's outcome: the response, or why the page got none.
using RequestResult = std::expected<platform::HttpResponse, std::string>;

// A simulated web view: it records what the runtime asks of it (URL, scripts, visibility,
// bounds, zoom, focus, printing, cleared data, its window) and offers the entry points through
// which a test acts as the page would: custom-scheme requests, message-channel texts,
// navigation, new windows, titles, downloads and file drags.
//
// Loads are decided at once by the `navigation` handler; the page-load events of an allowed
// load, like a download's completion, reach their handlers when the loop next runs, as a real
// engine reports them later. A content web view fills its window's content area and follows its
// size (it ignores `set_bounds`); a child web view keeps the bounds it is given.
class HeadlessWebview final : public platform::NativeWebview,
                              public std::enable_shared_from_this<HeadlessWebview> {
 public:
  // What the interface has no getter for, kept for tests to read.
  struct State {
    bool visible = true;
    bool focused = false;
    double zoom = 1.0;
    std::optional<platform::Rgba> background_color;
    std::string document_title;
    int reloads = 0;
    int print_requests = 0;
    int browsing_data_clears = 0;
  };

  // Builds the web view into `window` and starts loading the attributes' URL (about:blank when
  // empty).
  [[nodiscard]] static std::shared_ptr<HeadlessWebview> create(
      const std::shared_ptr<HeadlessWindow>& window, std::shared_ptr<HeadlessWebContext> context,
      platform::WebviewAttributes attributes, platform::WebviewHandlers handlers, bool as_child);
  ~HeadlessWebview() override;
  HeadlessWebview(const HeadlessWebview&) = delete;
  HeadlessWebview& operator=(const HeadlessWebview&) = delete;

  // NativeWebview.
  std::expected<void, std::string> evaluate_script(const std::string& script) override;
  // The cookie store answers on a later pass of the loop, as a real one does.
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

  // For tests.
  [[nodiscard]] const State& state() const { return m_state; }
  [[nodiscard]] const platform::WebviewAttributes& attributes() const { return m_attributes; }
  [[nodiscard]] const std::vector<platform::UserScript>& initialization_scripts() const {
    return m_attributes.initialization_scripts;
  }
  // Every script evaluated so far, oldest first; `take_` also forgets them.
  [[nodiscard]] const std::vector<std::string>& evaluated_scripts() const { return m_scripts; }
  std::vector<std::string> take_evaluated_scripts();
  [[nodiscard]] bool is_child() const { return m_child; }
  // The window the web view is in now; empty once that window object is gone.
  [[nodiscard]] std::shared_ptr<HeadlessWindow> window() const { return m_window.lock(); }
  [[nodiscard]] const std::shared_ptr<HeadlessWebContext>& context() const { return m_context; }
  // True once the web view's window was closed: the page is gone and does nothing more.
  [[nodiscard]] bool is_closed() const { return m_closed; }

  // What the page does. Each runs on the loop's thread.
  //
  // Sends a request to `url` (its scheme picks the `custom_protocols` handler; the request's URI
  // becomes `url`) and waits up to `timeout` for the responder, pumping nothing meanwhile: the
  // responder must be answered by another thread or before the handler returns. A responder
  // dropped unanswered gives an empty 500 response.
  [[nodiscard]] RequestResult request(const std::string& url, platform::HttpRequest request,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // The same without waiting, so that the caller can pump the loop until the future is ready.
  [[nodiscard]] std::future<RequestResult> request_async(const std::string& url,
                                                         platform::HttpRequest request);
  // `window.ipc.postMessage(text)`: the `ipc` handler gets a POST with the page URL and the
  // text. False when there is no handler or no page.
  bool post_message(const std::string& text);
  // A link followed or a location assigned: the same gate as `load_url`. True when allowed.
  bool navigate(const std::string& url);
  // `window.open(url)`: the `new_window` handler's answer (allow when there is none).
  platform::NewWindowResponse open_new_window(const std::string& url);
  void set_document_title(const std::string& title);
  // A download of `url` to `destination`: the destination the `download_started` handler left
  // when it allowed the download, none when it refused. `download_completed` follows.
  std::optional<std::string> start_download(const std::string& url, std::string destination);
  // One drag event over the web view. It reaches the `drag_drop` handler only when the
  // attributes enable drag and drop; true when the handler took it (the page then sees nothing).
  bool drag(platform::DragDropEvent event);
  // A file drop as the system delivers it: enter, over and drop at `position`. The drop's result.
  bool drop_files(std::vector<std::string> paths, PhysicalPosition<double> position);

  // Used by the window.
  void mark_window_closed() { m_closed = true; }
  void lose_focus() { m_state.focused = false; }

 private:
  HeadlessWebview(const std::shared_ptr<HeadlessWindow>& window,
                  std::shared_ptr<HeadlessWebContext> context,
                  platform::WebviewAttributes attributes, platform::WebviewHandlers handlers,
                  bool as_child);

  // Asks the navigation handler; when allowed, makes `url` current and reports the page load
  // when the loop next runs.
  bool begin_load(const std::string& url);
  [[nodiscard]] Rect logical(const Rect& rect) const;

  std::shared_ptr<HeadlessDesktop> m_desktop;
  std::weak_ptr<HeadlessWindow> m_window;
  std::shared_ptr<HeadlessWebContext> m_context;
  platform::WebviewAttributes m_attributes;
  platform::WebviewHandlers m_handlers;
  bool m_child;
  bool m_closed = false;
  State m_state;
  std::string m_url;
  Rect m_bounds;  // logical; for a content web view, the content area when last seen
  std::vector<std::string> m_scripts;
};

}  // namespace arvel::runtime::headless
