/*
 * Simulates a web view on the desktop's main thread, recording each runtime call in its state,
 * URL, bounds or script list. Cookie calls and the page-load and download-completion callbacks are
 * queued with defer, so they arrive on a later loop pass. Every load goes through begin_load,
 * which asks the navigation handler first and only then schedules Started and Finished. Test entry
 * points act as the page: custom-scheme requests reach the matching custom_protocols handler
 * together with a HeadlessResponder that fulfils a promise. Messages, navigations, titles,
 * downloads and drags reach their handlers unless the window was closed.
 */
#include "runtime/shells/headless/headless_webview.h"

#include <atomic>
#include <cctype>
#include <utility>

#include <fmt/format.h>

#include "runtime/shells/headless/headless_window.h"

namespace arvel::runtime::headless {

using platform::Cookie;
using platform::HttpRequest;
using platform::HttpResponse;

namespace {

// Loaded when the attributes give an empty URL.
constexpr std::string_view k_blank_url = "about:blank";

// Answers one request exactly once: the first `respond` wins; dropped unanswered, it answers
// with an empty 500 response.
class HeadlessResponder final : public platform::Responder {
 public:
  // The promise is shared with request_async, which has already taken its future before this
  // responder reaches the protocol handler.
  explicit HeadlessResponder(std::shared_ptr<std::promise<RequestResult>> promise)
      : m_promise(std::move(promise)) {}
  // Runs on every destruction; if respond already answered, answer does nothing, so a dropped
  // responder still completes the future with status 500 and nothing else set.
  ~HeadlessResponder() override {
    HttpResponse failed;
    failed.status = 500;
    answer(std::move(failed));
  }
  void respond(HttpResponse response) override { answer(std::move(response)); }

 private:
  void answer(HttpResponse response) {
    // exchange tests and sets in one atomic step, so when respond and the destructor run on
    // different threads only one reaches set_value, which may be called once per promise.
    if (!m_answered.exchange(true)) m_promise->set_value(std::move(response));
  }
  std::shared_ptr<std::promise<RequestResult>> m_promise;
  std::atomic<bool> m_answered{false};
};

// Gives an already-ready future holding an error, so request_async returns the same type whether
// or not a handler ran.
std::future<RequestResult> failed_request(std::string reason) {
  std::promise<RequestResult> promise;
  promise.set_value(std::unexpected(std::move(reason)));
  return promise.get_future();
}

// The scheme of a URL, lower case; empty when the text has none.
std::string scheme_of(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme(url.substr(0, colon));
  // Going through unsigned char keeps tolower defined for bytes above 127.
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

}  // namespace

std::shared_ptr<HeadlessWebview> HeadlessWebview::create(
    const std::shared_ptr<HeadlessWindow>& window, std::shared_ptr<HeadlessWebContext> context,
    platform::WebviewAttributes attributes, platform::WebviewHandlers handlers, bool as_child) {
  window->desktop()->assert_main_thread();
  // Built from new rather than make_shared; weak_from_this and shared_from_this only work once
  // this shared pointer owns the view, which is why attaching, focusing and loading happen here
  // and not in the constructor.
  std::shared_ptr<HeadlessWebview> webview(new HeadlessWebview(
      window, std::move(context), std::move(attributes), std::move(handlers), as_child));
  // The window keeps only a weak reference, so the returned pointer is what keeps the view alive.
  window->attach_webview(webview);
  if (webview->m_attributes.focus) (void)webview->focus();
  const std::string first =
      webview->m_attributes.url.empty() ? std::string(k_blank_url) : webview->m_attributes.url;
  // The navigation handler may refuse even this first URL; url() then stays empty.
  webview->begin_load(first);
  return webview;
}

HeadlessWebview::HeadlessWebview(const std::shared_ptr<HeadlessWindow>& window,
                                 std::shared_ptr<HeadlessWebContext> context,
                                 platform::WebviewAttributes attributes,
                                 platform::WebviewHandlers handlers, bool as_child)
    : m_desktop(window->desktop()),
      m_window(window),
      m_context(std::move(context)),
      m_attributes(std::move(attributes)),
      m_handlers(std::move(handlers)),
      m_child(as_child) {
  m_state.visible = m_attributes.visible;
  m_state.background_color = m_attributes.background_color;
  // A child web view without bounds starts over the whole content area.
  const auto content = to_logical(window->inner_size(), window->scale_factor());
  m_bounds = Rect{LogicalPosition{}, content};
  // Only a child takes bounds from the attributes, converted to logical at the window's scale.
  if (m_child && m_attributes.bounds) m_bounds = logical(*m_attributes.bounds);
}

HeadlessWebview::~HeadlessWebview() {
  // If the window object is already gone there is no list to leave.
  if (auto window = m_window.lock()) window->detach_webview(this);
}

// --- NativeWebview ---------------------------------------------------------------------------

std::expected<void, std::string> HeadlessWebview::evaluate_script(const std::string& script) {
  m_desktop->assert_main_thread();
  // Scripts are only recorded, never run, so the call always succeeds.
  m_scripts.push_back(script);
  return {};
}

void HeadlessWebview::cookies_for_url(const std::string& url, platform::CookiesDone done) {
  m_desktop->assert_main_thread();
  // Capturing the context's shared pointer keeps the cookie jar alive for the deferred call even
  // if this view is destroyed first.
  m_desktop->defer([context = m_context, url, done = std::move(done)] {
    auto parsed = Url::parse(url);
    // A URL that fails to parse reaches done as the parser's error message, not as an empty list.
    if (!parsed) return done(std::unexpected(parsed.error().message()));
    done(context->cookies().for_url(*parsed));
  });
}

void HeadlessWebview::cookies(platform::CookiesDone done) {
  m_desktop->assert_main_thread();
  m_desktop->defer(
      [context = m_context, done = std::move(done)] { done(context->cookies().all()); });
}

void HeadlessWebview::set_cookie(const Cookie& cookie, platform::CookieChangeDone done) {
  m_desktop->assert_main_thread();
  m_desktop->defer([context = m_context, cookie, done = std::move(done)] {
    // done always receives success here.
    context->cookies().set(cookie);
    done({});
  });
}

void HeadlessWebview::delete_cookie(const Cookie& cookie, platform::CookieChangeDone done) {
  m_desktop->assert_main_thread();
  m_desktop->defer([context = m_context, cookie, done = std::move(done)] {
    context->cookies().remove(cookie);
    done({});
  });
}

std::expected<void, std::string> HeadlessWebview::load_url(const std::string& url) {
  m_desktop->assert_main_thread();
  begin_load(url);
  return {};
}

std::expected<void, std::string> HeadlessWebview::reload() {
  m_desktop->assert_main_thread();
  // The count rises even when the navigation handler then refuses the reload, and an empty m_url
  // is reloaded as it stands.
  ++m_state.reloads;
  begin_load(m_url);
  return {};
}

std::expected<void, std::string> HeadlessWebview::print() {
  m_desktop->assert_main_thread();
  ++m_state.print_requests;
  return {};
}

std::expected<void, std::string> HeadlessWebview::set_visible(bool visible) {
  m_desktop->assert_main_thread();
  m_state.visible = visible;
  return {};
}

std::expected<Rect, std::string> HeadlessWebview::bounds() {
  m_desktop->assert_main_thread();
  if (!m_child) {
    if (auto window = m_window.lock()) {
      // A content web view recomputes its bounds from the window's inner size on each call, so it
      // follows resizes; once the window is gone the last value seen is returned.
      m_bounds = Rect{LogicalPosition{}, to_logical(window->inner_size(), window->scale_factor())};
    }
  }
  return m_bounds;
}

std::expected<void, std::string> HeadlessWebview::set_bounds(const Rect& bounds) {
  m_desktop->assert_main_thread();
  // A content web view ignores the new bounds but still reports success.
  if (m_child) m_bounds = logical(bounds);
  return {};
}

std::expected<void, std::string> HeadlessWebview::focus() {
  m_desktop->assert_main_thread();
  if (auto window = m_window.lock()) {
    // Every view of the window, this one included, loses focus before this one gains it, so
    // afterwards it is the only focused view there.
    for (const auto& other : window->webviews()) other->lose_focus();
  }
  m_state.focused = true;
  return {};
}

std::expected<void, std::string> HeadlessWebview::set_zoom(double scale) {
  m_desktop->assert_main_thread();
  m_state.zoom = scale;
  return {};
}

void HeadlessWebview::set_background_color(std::optional<platform::Rgba> color) {
  m_desktop->assert_main_thread();
  m_state.background_color = color;
}

std::expected<void, std::string> HeadlessWebview::clear_all_browsing_data() {
  m_desktop->assert_main_thread();
  // The cookies belong to the shared context, so every web view using it loses them too.
  m_context->cookies().clear();
  ++m_state.browsing_data_clears;
  return {};
}

std::expected<std::string, std::string> HeadlessWebview::url() {
  m_desktop->assert_main_thread();
  return m_url;
}

std::expected<void, std::string> HeadlessWebview::reparent(platform::NativeWindow& window) {
  m_desktop->assert_main_thread();
  // Any window that is not a HeadlessWindow is refused, and the view stays where it was.
  auto* target = dynamic_cast<HeadlessWindow*>(&window);
  if (target == nullptr) return std::unexpected("the window does not belong to the headless shell");
  if (target->is_closed()) return std::unexpected("the window is closed");
  // The view leaves the old window's list before joining the new one; m_bounds is left as it was.
  if (auto old = m_window.lock()) old->detach_webview(this);
  auto shared = target->shared_from_this();
  shared->attach_webview(shared_from_this());
  m_window = shared;
  return {};
}

// --- Test entry points -----------------------------------------------------------------------

std::vector<std::string> HeadlessWebview::take_evaluated_scripts() {
  m_desktop->assert_main_thread();
  // Hands back the list and leaves it empty, so the next call returns only scripts evaluated after
  // this one.
  return std::exchange(m_scripts, {});
}

RequestResult HeadlessWebview::request(const std::string& url, HttpRequest request,
                                       std::chrono::milliseconds timeout) {
  auto future = request_async(url, std::move(request));
  // On a timeout the future is dropped; an answer that comes later is set on a promise nobody
  // waits on.
  if (future.wait_for(timeout) != std::future_status::ready) {
    return std::unexpected(fmt::format("no response within {} ms", timeout.count()));
  }
  return future.get();
}

std::future<RequestResult> HeadlessWebview::request_async(const std::string& url,
                                                          HttpRequest request) {
  m_desktop->assert_main_thread();
  if (m_closed) return failed_request("the web view's window is closed");
  const std::string scheme = scheme_of(url);
  // The key searched for is the lower-cased scheme, so a handler registered under a key with
  // upper-case letters is never found.
  auto handler = m_attributes.custom_protocols.find(scheme);
  if (handler == m_attributes.custom_protocols.end()) {
    return failed_request(fmt::format("no handler for the URL scheme \"{}\"", scheme));
  }
  auto promise = std::make_shared<std::promise<RequestResult>>();
  auto future = promise->get_future();
  // The caller's URI is replaced by url.
  request.uri = url;
  // The handler may answer at once, answer later from another thread, or drop the responder; each
  // of these completes the future through HeadlessResponder.
  handler->second(std::move(request), std::make_unique<HeadlessResponder>(std::move(promise)));
  return future;
}

bool HeadlessWebview::post_message(const std::string& text) {
  m_desktop->assert_main_thread();
  if (m_closed || !m_handlers.ipc) return false;
  HttpRequest request;
  request.method = "POST";
  // The URI is the current page URL, empty if no load was allowed, and the body is the bytes of
  // text.
  request.uri = m_url;
  request.body.assign(text.begin(), text.end());
  m_handlers.ipc(std::move(request));
  return true;
}

bool HeadlessWebview::navigate(const std::string& url) {
  m_desktop->assert_main_thread();
  // A refused navigation leaves m_url unchanged.
  return !m_closed && begin_load(url);
}

platform::NewWindowResponse HeadlessWebview::open_new_window(const std::string& url) {
  m_desktop->assert_main_thread();
  if (m_closed) return {platform::NewWindowResponse::Kind::Deny, nullptr};
  // With no handler a default-constructed response is returned; a closed page gets an explicit
  // Deny instead.
  if (!m_handlers.new_window) return {};
  return m_handlers.new_window(url);
}

void HeadlessWebview::set_document_title(const std::string& title) {
  m_desktop->assert_main_thread();
  if (m_closed) return;
  // The title is stored even when no handler is set.
  m_state.document_title = title;
  if (m_handlers.document_title_changed) m_handlers.document_title_changed(title);
}

std::optional<std::string> HeadlessWebview::start_download(const std::string& url,
                                                           std::string destination) {
  m_desktop->assert_main_thread();
  if (m_closed) return std::nullopt;
  // With no download_started handler every download is allowed; path is copied from destination
  // only after the handler has run.
  const bool allowed =
      !m_handlers.download_started || m_handlers.download_started(url, destination);
  std::optional<std::string> path;
  if (allowed) path = destination;
  // Completion is reported on a later pass even for a refused download, with no path and allowed
  // false; nothing is reported if the view is gone by then.
  m_desktop->defer([weak = weak_from_this(), url, path, allowed] {
    auto self = weak.lock();
    if (self && self->m_handlers.download_completed) {
      self->m_handlers.download_completed(url, path, allowed);
    }
  });
  return path;
}

bool HeadlessWebview::drag(platform::DragDropEvent event) {
  m_desktop->assert_main_thread();
  // Nothing is called unless the window is open, the attributes enable drag and drop, and a
  // handler is set.
  if (m_closed || !m_attributes.drag_drop || !m_handlers.drag_drop) return false;
  return m_handlers.drag_drop(std::move(event));
}

bool HeadlessWebview::drop_files(std::vector<std::string> paths,
                                 PhysicalPosition<double> position) {
  // paths is copied for Enter and moved only into Drop; the results of Enter and Over are ignored.
  drag(platform::drag_drop::Enter{paths, position});
  drag(platform::drag_drop::Over{position});
  return drag(platform::drag_drop::Drop{std::move(paths), position});
}

// --- Internals -------------------------------------------------------------------------------

bool HeadlessWebview::begin_load(const std::string& url) {
  // The handler decides synchronously; with no handler every URL is accepted, and m_url changes
  // before any event fires.
  if (m_handlers.navigation && !m_handlers.navigation(url)) return false;
  m_url = url;
  m_desktop->defer([weak = weak_from_this(), url] {
    auto self = weak.lock();
    // Neither event fires if, by then, the view is gone, its window is closed, or no page_load
    // handler is set; otherwise Started and Finished arrive back to back in the same pass.
    if (!self || self->m_closed || !self->m_handlers.page_load) return;
    self->m_handlers.page_load(platform::PageLoadEvent::Started, url);
    self->m_handlers.page_load(platform::PageLoadEvent::Finished, url);
  });
  return true;
}

Rect HeadlessWebview::logical(const Rect& rect) const {
  double scale = 1.0;
  // Without a window the scale is 1; at scale 2, a physical rectangle of 200×100 becomes 100×50
  // logical.
  if (auto window = m_window.lock()) scale = window->scale_factor();
  return Rect{Position{rect.position.to_logical(scale)}, Size{rect.size.to_logical(scale)}};
}

}  // namespace arvel::runtime::headless
