/*
 * Turns pending window and web view descriptions into native ones on the main thread.
 * `create_window_on_main_thread` fits the requested size to a monitor (size constraints, an
 * overflow margin, centring), resolves the parent, creates the native window and maps its id, then
 * optionally builds the content web view through `create_webview_on_main_thread`, undoing the
 * window when that fails. `create_webview_on_main_thread` joins a web context shared per data
 * directory, copies the attributes into native ones, wraps each user handler so that exceptions
 * are contained and the runtime context is held weakly, works out auto-resize ratios and returns a
 * wrapper that owns the context membership. The geometry helpers at the top do the monitor and
 * centring arithmetic.
 */
#include "runtime/window_creation.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/log_target.h"
#include "runtime/platform/web_engine.h"
#include "runtime/platform/window_system.h"
#include "runtime/posted.h"
#include "utils/fatal.h"
#include "utils/guard_user_call.h"
#include "utils/log.h"
#include "utils/try.h"

namespace arvel::runtime {
namespace {

// Half-open bounds: the left and top edges are inside, the right and bottom edges are not, so for
// a monitor at x 0 that is 1920 wide, x 1919 is inside and x 1920 is not. The sums are 64-bit so
// that position plus size cannot overflow.
bool contains(const platform::Monitor& monitor, PhysicalPosition<std::int32_t> point) {
  const auto& p = monitor.position;
  const auto& s = monitor.size;
  return point.x >= p.x && point.y >= p.y &&
         static_cast<std::int64_t>(point.x) < static_cast<std::int64_t>(p.x) + s.width &&
         static_cast<std::int64_t>(point.y) < static_cast<std::int64_t>(p.y) + s.height;
}

// The monitor a new window is fitted to: the primary one without a requested position, else the
// first one containing the position.
std::optional<platform::Monitor> choose_monitor(platform::WindowSystem& windows,
                                                const std::optional<Position>& position) {
  if (!position) return windows.primary_monitor();
  for (const auto& monitor : windows.available_monitors()) {
    // The position is converted with each candidate's own scale factor, since one logical position
    // maps to different physical points per monitor; the first match in the returned order wins,
    // and a position outside all of them gives none, which skips the fitting.
    if (contains(monitor, position->to_physical(monitor.scale_factor))) return monitor;
  }
  return std::nullopt;
}

// Floors at zero instead of wrapping: 1000 minus 1200 gives 0.
std::uint32_t saturating_sub(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; }

// The first web view of window `id`, when the window exists and has one.
std::shared_ptr<platform::NativeWebview> first_webview(RuntimeContext& context, WindowId id) {
  auto it = context.windows().find(id);
  if (it == context.windows().end() || it->second.webviews.empty()) return nullptr;
  return it->second.webviews.front().webview;
}

bool automation_requested() {
  const char* value = std::getenv("ARVEL_WEBVIEW_AUTOMATION");
  // Only the exact text "true" enables automation; "1" or "TRUE" do not.
  return value != nullptr && std::string_view(value) == "true";
}

}  // namespace

PhysicalPosition<std::int32_t> calculate_window_center_position(PhysicalSize<std::uint32_t> size,
                                                                const platform::Monitor& monitor) {
  const auto& area = monitor.work_area;
  // Signed, so a size larger than the work area gives negative free space and the window overhangs
  // equally on both sides.
  const auto free_x = static_cast<std::int64_t>(area.size.width) - size.width;
  const auto free_y = static_cast<std::int64_t>(area.size.height) - size.height;
  // For a work area at (0, 25) of 1920 by 1055 and a size of 800 by 600: free space is 1120 and
  // 455, giving (560, 25 + 227) = (560, 252).
  return {static_cast<std::int32_t>(area.position.x + free_x / 2),
          static_cast<std::int32_t>(area.position.y + free_y / 2)};
}

std::optional<platform::Monitor> find_monitor_at(const std::vector<platform::Monitor>& monitors,
                                                 double x, double y) {
  // The point is rounded once, and the first monitor containing it in list order is returned.
  const PhysicalPosition<std::int32_t> point{round_to<std::int32_t>(x), round_to<std::int32_t>(y)};
  for (const auto& monitor : monitors) {
    if (contains(monitor, point)) return monitor;
  }
  return std::nullopt;
}

WebviewBounds auto_resize_bounds(const Rect& bounds, LogicalSize content, double scale_factor) {
  const LogicalPosition p = bounds.position.to_logical(scale_factor);
  const LogicalSize s = bounds.size.to_logical(scale_factor);
  auto rate = [](double part, double whole) {
    // A zero or negative whole gives 0 instead of dividing.
    return static_cast<float>(whole > 0 ? part / whole : 0.0);
  };
  // Fractions of the content size: a bounds x of 200 logical in content 800 wide gives 0.25.
  return {rate(p.x, content.width), rate(p.y, content.height), rate(s.width, content.width),
          rate(s.height, content.height)};
}

RuntimeResult<WindowWrapper> create_window_on_main_thread(
    RuntimeContext& context, WindowId window_id, std::optional<WebviewId> webview_id,
    std::shared_ptr<SharedWindowId> shared_window_id, PendingWindow pending) {
  platform::WindowSystem& windows = context.shell().window_system();
  platform::WindowAttributes attributes = std::move(pending.attributes);
  // Without a requested size, the window gets 800 by 600 logical; it is written back so that the
  // native window always receives an explicit size.
  const Size requested = attributes.inner_size.value_or(Size{LogicalSize{800.0, 600.0}});
  attributes.inner_size = requested;

  // Fitting happens only when asked for and only when a monitor is found; otherwise the attributes
  // pass through unchanged.
  if (pending.prevent_overflow || pending.center) {
    if (auto monitor = choose_monitor(windows, attributes.position)) {
      const double scale = monitor->scale_factor;
      if (!validate_scale_factor(scale)) {
        fatal("assertion failed: validate_scale_factor(scale_factor)");
      }
      // The constraints apply in logical units at the chosen monitor's scale, and the result is
      // then converted to physical pixels.
      const LogicalSize clamped = attributes.constraints.clamp(requested.to_logical(scale), scale);
      PhysicalSize<std::uint32_t> size = to_physical(clamped, scale);
      if (pending.prevent_overflow) {
        const auto margin = pending.prevent_overflow->to_physical(scale);
        const auto& area = monitor->work_area.size;
        const std::uint32_t max_width = saturating_sub(area.width, margin.width);
        const std::uint32_t max_height = saturating_sub(area.height, margin.height);
        // The size is only rewritten when it overflows. In a 1920 by 1080 work area with a 0 by 40
        // physical margin, 1000 by 1200 becomes 1000 by 1040.
        if (size.width > max_width || size.height > max_height) {
          size = {std::min(size.width, max_width), std::min(size.height, max_height)};
          attributes.inner_size = Size{size};
        }
      }
      if (pending.center) {
        const auto position = calculate_window_center_position(size, *monitor);
        // The centre is given back in logical units at the monitor's scale: (560, 252) at scale 2
        // becomes (280, 126).
        attributes.position = Position{LogicalPosition{position.x / scale, position.y / scale}};
      }
    }
  }

  if (pending.parent) {
    // Normally there: the framework found the parent when it prepared the window.
    auto parent = context.windows().find(*pending.parent);
    if (parent != context.windows().end()) {
      attributes.parent = parent->second.window;
    } else {
      // A missing parent is only warned about; the window is still created.
      log::warn(k_target, "the parent of window `{}` is gone; it opens without one", pending.label);
    }
  }

  auto native = windows.create_window(attributes);
  if (!native) return std::unexpected(RuntimeError(RuntimeError::Kind::CreateWindow));
  (*native)->request_redraw();
  // This mapping is removed again when the web view fails below.
  context.window_id_store().insert((*native)->id(), window_id);

  WindowWrapper window;
  window.label = std::move(pending.label);
  window.window = *native;

  if (pending.webview) {
    auto webview = create_webview_on_main_thread(context, window, *webview_id, shared_window_id,
                                                 std::move(*pending.webview), WebviewKind::Content);
    if (!webview) {
      // On failure the id mapping is removed and the window closed before the error is returned,
      // so no half-built window remains.
      context.window_id_store().remove(window.window->id());
      window.window->close();
      return std::unexpected(webview.error());
    }
    window.webviews.push_back(std::move(*webview));
  }
  return window;
}

RuntimeResult<WebviewWrapper> create_webview_on_main_thread(
    RuntimeContext& context, WindowWrapper& window, WebviewId webview_id,
    std::shared_ptr<SharedWindowId> shared_window_id, PendingWebview pending, WebviewKind kind) {
  platform::WebEngine& engine = context.shell().web();
  if (!context.webview_runtime_installed()) {
    log::warn(k_target, "WebKit webview runtime not found, attempting to create webview anyway.");
  }
  WebviewAttributes& attributes = pending.attributes;
  const std::string label = pending.label;
  // Read once, so the context and the native attributes see the same value.
  const bool automation = automation_requested();

  // The web context of the data directory, shared by every web view that uses it. A data store
  // identifier names a directory of its own, unless a data directory was given.
  WebContextStore::Key key = attributes.data_directory;
  // A data directory takes precedence over a data store identifier; the identifier is used only
  // when the engine maps it to a directory, and otherwise the key stays as it was.
  if (attributes.data_store_identifier) {
    if (key) {
      log::warn(k_target,
                "dataStoreIdentifier of web view `{}` is ignored: it has a data directory", label);
    } else if (auto directory = engine.data_store_directory(*attributes.data_store_identifier)) {
      key = std::move(directory);
    } else {
      log::warn(k_target,
                "dataStoreIdentifier of web view `{}` is ignored: no data store directory is set",
                label);
    }
  }
  std::shared_ptr<platform::NativeWebContext> web_context;
  {
    auto& store = *context.web_context_store();
    std::lock_guard lock(store.mutex());
    // The store's mutex covers lookup and creation together, so only the first web view with a key
    // creates its context; `operator[]` adds the entry for a new key.
    auto& entry = store.entries()[key];
    if (!entry.context) entry.context = engine.create_web_context(key, automation);
    entry.labels.insert(label);
    web_context = entry.context;
  }
  // Releases the label from the context when the web view goes away, or at once on failure.
  auto membership =
      std::make_shared<WebContextMembership>(context.web_context_store(), key, label);

  platform::WebviewAttributes native;
  native.url = attributes.url;
  native.user_agent = attributes.user_agent;
  for (const auto& script : attributes.initialization_scripts) {
    native.initialization_scripts.push_back({script.script, script.for_main_frame_only});
  }
  native.transparent = attributes.transparent;
  native.visible = attributes.visible;
  native.focus = attributes.focus;
  // Devtools stay off unless asked for.
  native.devtools = attributes.devtools.value_or(false);
  native.incognito = attributes.incognito;
  native.autoplay = attributes.autoplay;
  native.clipboard = attributes.clipboard;
  native.accept_first_mouse = attributes.accept_first_mouse;
  native.zoom_hotkeys_enabled = attributes.zoom_hotkeys_enabled;
  native.javascript_disabled = attributes.javascript_disabled;
  native.back_forward_navigation_gestures = attributes.back_forward_navigation_gestures;
  native.drag_drop = attributes.drag_drop_handler_enabled;
  native.background_color = attributes.background_color;
  native.controlled_by_automation = automation;
  native.allow_link_preview = attributes.allow_link_preview;
  native.background_throttling = attributes.background_throttling;
  native.additional_browser_args = attributes.additional_browser_args;

  if (attributes.proxy_url) {
    const Url& url = *attributes.proxy_url;
    platform::ProxyEndpoint endpoint;
    if (url.scheme() == "http") {
      endpoint.kind = platform::ProxyEndpoint::Kind::Http;
    } else if (url.scheme() == "socks5") {
      endpoint.kind = platform::ProxyEndpoint::Kind::Socks5;
    } else {
      // Only http and socks5 proxies are accepted; any other scheme fails the whole creation.
      return std::unexpected(RuntimeError(RuntimeError::Kind::InvalidProxyUrl));
    }
    endpoint.host = std::string(url.host_str());
    // An empty port string when the URL has none.
    endpoint.port = url.port() ? std::to_string(*url.port()) : std::string();
    native.proxy = std::move(endpoint);
  }

  for (auto& [scheme, handler] : pending.uri_scheme_protocols) {
    // Handler, label and scheme are copied into the closure, which the engine keeps beyond this
    // call.
    native.custom_protocols[scheme] = [handler, label, scheme](
                                          platform::HttpRequest request,
                                          std::unique_ptr<platform::Responder> responder) {
      // A handler that throws has dropped the responder, which answers with an error status.
      (void)guard_user_call([&] { return "the handler of the URI scheme " + scheme; },
                            [&] { handler(label, std::move(request), std::move(responder)); });
    };
  }

  // Handlers hold the context weakly: the context owns the windows that own the web views.
  const std::weak_ptr<RuntimeContext> weak_context = context.weak_from_this();
  platform::WebviewHandlers handlers;
  if (pending.ipc_handler) {
    handlers.ipc = [ipc = pending.ipc_handler, label, weak_context, shared_window_id,
                    webview_id](platform::HttpRequest request) {
      // Once the runtime context is gone, messages are dropped.
      auto context = weak_context.lock();
      if (!context) return;
      (void)guard_user_call("the message channel handler", [&] {
        // Each message gets a fresh handle built from the shared window id and this web view's id.
        ipc(DetachedWebview{label, WebviewDispatch(context, shared_window_id, webview_id)},
            std::move(request));
      });
    };
  }
  if (pending.navigation_handler) {
    handlers.navigation = [navigation = pending.navigation_handler](const std::string& text) {
      // Unreadable URLs are refused before the user handler sees them.
      auto url = Url::parse(text);
      if (!url) {
        log::debug(k_target, "navigation to an unreadable URL refused: {}", text);
        return false;
      }
      // A handler that throws has not allowed the navigation.
      return guard_user_call("the navigation handler", [&] { return navigation(*url); })
          .value_or(false);
    };
  }
  if (pending.new_window_handler) {
    handlers.new_window = [new_window = pending.new_window_handler,
                           weak_context](const std::string& text) -> platform::NewWindowResponse {
      using Kind = platform::NewWindowResponse::Kind;
      auto url = Url::parse(text);
      // An unreadable URL, or a handler that throws, denies the request.
      if (!url) return {Kind::Deny, nullptr};
      const NewWindowResponse response =
          guard_user_call("the new-window handler", [&] {
            return new_window(*url);
          }).value_or(NewWindowResponse{NewWindowResponse::Kind::Deny, 0});
      if (response.kind == NewWindowResponse::Kind::Allow) return {Kind::Allow, nullptr};
      if (response.kind == NewWindowResponse::Kind::Deny) return {Kind::Deny, nullptr};
      auto context = weak_context.lock();
      if (!context) return {Kind::Deny, nullptr};
      // The framework creates the window before answering, so on this thread it is there.
      if (auto existing = first_webview(*context, response.window_id)) {
        return {Kind::Existing, std::move(existing)};
      }
      // Built from another thread, its creation is queued before this answer. The main thread
      // never waits for it: the request is denied here and the page is loaded into the window's
      // web view on the loop's next turn, after the queued creation.
      auto load_later = [window_id = response.window_id, text](RuntimeContext& c) {
        if (auto webview = first_webview(c, window_id)) {
          if (auto loaded = webview->load_url(text); !loaded) {
            log::error(k_target, "failed to open {} in window {}: {}", text, window_id,
                       loaded.error());
          }
          return;
        }
        log::error(k_target, "window {} for a new-window request does not exist", window_id);
      };
      // Posting fails only when the loop cannot take the task; that is logged as a missing window.
      if (!post(*context, posted::Run{std::move(load_later)})) {
        log::error(k_target, "window {} for a new-window request does not exist",
                   response.window_id);
      }
      return {Kind::Deny, nullptr};
    };
  }
  if (pending.on_page_load_handler) {
    handlers.page_load = [page_load = pending.on_page_load_handler](platform::PageLoadEvent event,
                                                                    const std::string& text) {
      if (auto url = Url::parse(text)) {
        (void)guard_user_call("the page-load handler", [&] { page_load(*url, event); });
      }
    };
  }
  if (pending.document_title_changed_handler) {
    handlers.document_title_changed =
        [changed = pending.document_title_changed_handler](const std::string& title) {
          (void)guard_user_call("the document-title handler", [&] { changed(title); });
        };
  }
  if (pending.download_handler) {
    handlers.download_started = [download = pending.download_handler](const std::string& text,
                                                                      std::string& destination) {
      auto url = Url::parse(text);
      if (!url) return false;
      return guard_user_call("the download handler",
                             [&] {
                               return download(download_event::Requested{*url, &destination});
                             })
          .value_or(false);
    };
    handlers.download_completed = [download = pending.download_handler](
                                      const std::string& text, std::optional<std::string> path,
                                      bool success) {
      if (auto url = Url::parse(text)) {
        (void)guard_user_call("the download handler", [&] {
          download(download_event::Finished{*url, std::move(path), success});
        });
      }
    };
  }
  if (attributes.drag_drop_handler_enabled) {
    // Always posted, even from the main thread; the window id is read at that moment so that a
    // reparented web view reports to its new window.
    handlers.drag_drop = [weak_context, shared_window_id, webview_id,
                          is_content = kind == WebviewKind::Content](platform::DragDropEvent event) {
      auto context = weak_context.lock();
      // Every path answers true.
      if (!context) return true;
      const WindowId window_id = shared_window_id->get();
      if (is_content) {
        (void)post(*context,
                   posted::WindowEvent{window_id, window_events::DragDrop{std::move(event)}});
      } else {
        (void)post(*context, posted::WebviewEvent{window_id, webview_id,
                                                  webview_events::DragDrop{std::move(event)}});
      }
      return true;
    };
  }

  std::optional<WebviewBounds> auto_resize;
  platform::NativeWindow& native_window = *window.window;
  const double scale = native_window.scale_factor();
  // A child web view's bounds are converted to logical units at the window's scale. With an inner
  // size of 1600 by 1200 at scale 2 (800 by 600 logical), a bounds x of 400 physical is 200
  // logical, so its ratio is 0.25.
  if (kind == WebviewKind::Child && attributes.bounds) {
    const Rect logical{Position{attributes.bounds->position.to_logical(scale)},
                       Size{attributes.bounds->size.to_logical(scale)}};
    native.bounds = logical;
    if (attributes.auto_resize) {
      auto_resize = auto_resize_bounds(logical, to_logical(native_window.inner_size(), scale), scale);
    }
  } else if (attributes.auto_resize) {
    // Otherwise auto-resize covers the whole window: origin 0, 0 and full width and height.
    auto_resize = WebviewBounds{0, 0, 1, 1};
  }

  // `ARVEL_TRY` returns the engine's error as it is, dropping the membership with it.
  auto created = ARVEL_TRY(engine.create_webview(native_window, *web_context, std::move(native),
                                                 std::move(handlers), kind == WebviewKind::Child));

  WebviewWrapper wrapper;
  wrapper.label = label;
  wrapper.id = webview_id;
  wrapper.webview = created;
  wrapper.window_id = std::move(shared_window_id);
  wrapper.context_membership = std::move(membership);
  wrapper.is_content = kind == WebviewKind::Content;
  wrapper.auto_resize->second = auto_resize;
  return wrapper;
}

}  // namespace arvel::runtime
