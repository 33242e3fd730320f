/*
 * Carries out, on the main thread, each Message posted to the event loop. handle_user_message
 * unpacks the outer variant and hands window and web view operations to per-target handlers, which
 * look the target up by runtime id in the context's window table. A target that is gone turns the
 * message into a silent drop. Failures from the native layer are logged and, for requests with a
 * reply, sent back as a RuntimeError. Each dispatch is an if-constexpr chain inside std::visit
 * ending in a static_assert, so a new window or web view alternative without a branch stops the
 * build; Close, Destroy and RequestExit reach fatal here.
 */
#include <type_traits>

#include "runtime/message_payload.h"
#include "runtime/window_creation.h"
#include "runtime/window_inner_size.h"
#include "utils/fatal.h"
#include "utils/log.h"

namespace arvel::runtime {
namespace {

// The same text as the shared log target, kept local to this translation unit.
constexpr std::string_view k_target = "arvel::runtime";

// True when M is any of T..., which lets one branch cover several alternatives.
template <typename M, typename... T>
constexpr bool is_one_of = (std::is_same_v<M, T> || ...);

// Logs the prefix followed by the error text only when result holds an error. Success is silent,
// and the result is otherwise discarded.
void log_failure(std::string_view prefix, const std::expected<void, std::string>& result) {
  if (!result) log::error(k_target, "{}{}", prefix, result.error());
}

// Every native web view failure becomes FailedToReceiveMessage with an empty cause. The text
// argument is not kept in the error, so a caller that wants the text logged must log it before
// calling.
RuntimeError webview_error(const std::string&) {
  return RuntimeError(RuntimeError::Kind::FailedToReceiveMessage);
}

// Runs one window operation against the native window; any reply goes out on the message's own
// channel before this function returns.
void handle_window_message(RuntimeContext& context, WindowId window_id, WindowMessage message) {
  namespace wm = window_message;
  // Close and Destroy must be dealt with before a message gets here; posting either of them to
  // this handler aborts the process.
  if (std::holds_alternative<wm::Close>(message)) {
    fatal("cannot handle `WindowMessage::Close` on the main thread");
  }
  if (std::holds_alternative<wm::Destroy>(message)) {
    fatal("cannot handle `WindowMessage::Destroy` on the main thread");
  }
  auto& windows = context.windows();
  auto it = windows.find(window_id);
  // A window that is gone, or whose native window was closed, drops the message; a getter's
  // caller then sees its reply channel closed.
  if (it == windows.end() || !it->second.window) return;
  // wrapper stays a reference into the window table, so the listeners and web views it reaches are
  // the live ones.
  WindowWrapper& wrapper = it->second;
  // Kept alive for the whole operation, even if the operation makes the shell drop the window.
  const std::shared_ptr<platform::NativeWindow> window_ptr = wrapper.window;
  platform::NativeWindow& window = *window_ptr;
  platform::EventLoop& loop = context.event_loop();

  std::visit(
      [&](auto&& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, wm::AddEventListener>) {
          // The listener table is guarded by its own mutex; insertion holds it, so no other holder
          // of that table sees it half-updated.
          std::lock_guard lock(wrapper.listeners->mutex);
          wrapper.listeners->listeners.emplace(m.id, std::move(m.listener));
        } else if constexpr (std::is_same_v<M, wm::ScaleFactor>) {
          m.reply.send(window.scale_factor());
        } else if constexpr (std::is_same_v<M, wm::InnerPosition>) {
          m.reply.send(window.inner_position());
        } else if constexpr (std::is_same_v<M, wm::OuterPosition>) {
          m.reply.send(window.outer_position());
        } else if constexpr (std::is_same_v<M, wm::InnerSize>) {
          // The inner size goes through window_inner_size with the whole wrapper, instead of the
          // native window's own inner size.
          m.reply.send(window_inner_size(wrapper));
        } else if constexpr (std::is_same_v<M, wm::OuterSize>) {
          m.reply.send(window.outer_size());
        } else if constexpr (std::is_same_v<M, wm::IsFullscreen>) {
          m.reply.send(window.is_fullscreen());
        } else if constexpr (std::is_same_v<M, wm::IsMinimized>) {
          m.reply.send(window.is_minimized());
        } else if constexpr (std::is_same_v<M, wm::IsMaximized>) {
          m.reply.send(window.is_maximized());
        } else if constexpr (std::is_same_v<M, wm::IsFocused>) {
          m.reply.send(window.is_focused());
        } else if constexpr (std::is_same_v<M, wm::IsDecorated>) {
          m.reply.send(window.is_decorated());
        } else if constexpr (std::is_same_v<M, wm::IsResizable>) {
          m.reply.send(window.is_resizable());
        } else if constexpr (std::is_same_v<M, wm::IsMaximizable>) {
          m.reply.send(window.is_maximizable());
        } else if constexpr (std::is_same_v<M, wm::IsMinimizable>) {
          m.reply.send(window.is_minimizable());
        } else if constexpr (std::is_same_v<M, wm::IsClosable>) {
          m.reply.send(window.is_closable());
        } else if constexpr (std::is_same_v<M, wm::IsVisible>) {
          m.reply.send(window.is_visible());
        } else if constexpr (std::is_same_v<M, wm::Title>) {
          m.reply.send(window.title());
        } else if constexpr (std::is_same_v<M, wm::CurrentMonitor>) {
          m.reply.send(window.current_monitor());
        } else if constexpr (std::is_same_v<M, wm::PrimaryMonitor>) {
          m.reply.send(loop.primary_monitor());
        } else if constexpr (std::is_same_v<M, wm::MonitorFromPoint>) {
          // The point is matched against a fresh list of the loop's available monitors on every
          // call.
          m.reply.send(find_monitor_at(loop.available_monitors(), m.x, m.y));
        } else if constexpr (std::is_same_v<M, wm::AvailableMonitors>) {
          m.reply.send(loop.available_monitors());
        } else if constexpr (std::is_same_v<M, wm::WindowHandle>) {
          m.reply.send(window.raw_handle());
        } else if constexpr (std::is_same_v<M, wm::Theme>) {
          m.reply.send(window.theme());
        } else if constexpr (std::is_same_v<M, wm::IsEnabled>) {
          m.reply.send(window.is_enabled());
        } else if constexpr (std::is_same_v<M, wm::IsAlwaysOnTop>) {
          m.reply.send(window.is_always_on_top());
        } else if constexpr (std::is_same_v<M, wm::Center>) {
          window.center();
        } else if constexpr (std::is_same_v<M, wm::RequestUserAttention>) {
          window.request_user_attention(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetEnabled>) {
          window.set_enabled(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetResizable>) {
          window.set_resizable(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetMaximizable>) {
          window.set_maximizable(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetMinimizable>) {
          window.set_minimizable(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetClosable>) {
          window.set_closable(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetTitle>) {
          window.set_title(m.value);
        } else if constexpr (std::is_same_v<M, wm::Maximize>) {
          // Maximize and Unmaximize, Minimize and Unminimize, and Show and Hide are each a pair
          // over one native setter that differ only in the flag.
          window.set_maximized(true);
        } else if constexpr (std::is_same_v<M, wm::Unmaximize>) {
          window.set_maximized(false);
        } else if constexpr (std::is_same_v<M, wm::Minimize>) {
          window.set_minimized(true);
        } else if constexpr (std::is_same_v<M, wm::Unminimize>) {
          window.set_minimized(false);
        } else if constexpr (std::is_same_v<M, wm::Show>) {
          window.set_visible(true);
        } else if constexpr (std::is_same_v<M, wm::Hide>) {
          window.set_visible(false);
        } else if constexpr (is_one_of<M, wm::Close, wm::Destroy>) {
          // Handled above.
        } else if constexpr (std::is_same_v<M, wm::SetDecorations>) {
          window.set_decorations(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetShadow>) {
          window.set_shadow(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetAlwaysOnBottom>) {
          window.set_always_on_bottom(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetAlwaysOnTop>) {
          window.set_always_on_top(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetVisibleOnAllWorkspaces>) {
          window.set_visible_on_all_workspaces(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetContentProtected>) {
          window.set_content_protected(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetSize>) {
          window.set_inner_size(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetMinSize>) {
          window.set_min_inner_size(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetMaxSize>) {
          window.set_max_inner_size(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetSizeConstraints>) {
          window.set_size_constraints(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetPosition>) {
          window.set_outer_position(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetFullscreen>) {
          window.set_fullscreen(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetSimpleFullscreen>) {
          window.set_simple_fullscreen(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetFocus>) {
          window.set_focus();
        } else if constexpr (std::is_same_v<M, wm::SetFocusable>) {
          window.set_focusable(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetIcon>) {
          window.set_icon(std::move(m.value));
        } else if constexpr (std::is_same_v<M, wm::SetSkipTaskbar>) {
          window.set_skip_taskbar(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetCursorGrab>) {
          // These setters return an error that is only logged; the sender gets no answer either
          // way.
          log_failure("failed to set cursor grab: ", window.set_cursor_grab(m.value));
        } else if constexpr (std::is_same_v<M, wm::SetCursorVisible>) {
          window.set_cursor_visible(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetCursorIcon>) {
          window.set_cursor_icon(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetCursorPosition>) {
          log_failure("failed to set cursor position: ", window.set_cursor_position(m.value));
        } else if constexpr (std::is_same_v<M, wm::SetIgnoreCursorEvents>) {
          log_failure("failed to set ignore cursor events: ",
                      window.set_ignore_cursor_events(m.value));
        } else if constexpr (std::is_same_v<M, wm::SetBadgeCount>) {
          // Badge count, badge label and progress bar are set through the event loop, not the
          // window; window_id only decides whether the call runs at all.
          loop.set_badge_count(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetBadgeLabel>) {
          loop.set_badge_label(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetOverlayIcon>) {
          // No overlay icons on this platform.
        } else if constexpr (std::is_same_v<M, wm::SetProgressBar>) {
          loop.set_progress_bar(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetTitleBarStyle>) {
          window.set_title_bar_style(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetTrafficLightPosition>) {
          window.set_traffic_light_position(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetTheme>) {
          window.set_theme(m.value);
        } else if constexpr (std::is_same_v<M, wm::SetBackgroundColor>) {
          window.set_background_color(m.value);
        } else if constexpr (std::is_same_v<M, wm::StartDragging>) {
          log_failure("failed to start dragging: ", window.start_dragging());
        } else if constexpr (std::is_same_v<M, wm::StartResizeDragging>) {
          log_failure("failed to start resize dragging: ", window.start_resize_dragging(m.value));
        } else if constexpr (std::is_same_v<M, wm::RequestRedraw>) {
          window.request_redraw();
        } else {
          // A dependent always-false condition, so the assert fires only for an alternative that
          // actually reaches this branch.
          static_assert(sizeof(M) == 0, "window message not handled");
        }
      },
      std::move(message));
}

// Moves a web view into another window's content area.
void handle_reparent(RuntimeContext& context, WindowId old_window_id, WebviewId webview_id,
                     webview_message::Reparent reparent) {
  auto& windows = context.windows();
  // Every failure path logs its text and answers with FailedToReceiveMessage, so the caller learns
  // only that the reparent failed, not why.
  auto fail = [&](std::string text) {
    log::error(k_target, "failed to reparent webview: {}", text);
    reparent.reply.send(std::unexpected(RuntimeError(RuntimeError::Kind::FailedToReceiveMessage)));
  };
  auto old_it = windows.find(old_window_id);
  auto new_it = windows.find(reparent.window_id);
  // Only the target window must still have a native window; the old window only needs to be in the
  // table.
  if (old_it == windows.end() || new_it == windows.end() || !new_it->second.window) {
    return fail("window not found");
  }
  auto& list = old_it->second.webviews;
  auto wv = std::find_if(list.begin(), list.end(), [&](const auto& w) { return w.id == webview_id; });
  // The web view is searched for by id in the old window's list, because it stays listed there
  // until the native move succeeds.
  if (wv == list.end()) return fail("webview not found");
  // The native move happens first. If it fails, the wrapper stays in the old window's list and
  // both windows are left unchanged.
  if (auto moved = wv->webview->reparent(*new_it->second.window); !moved) {
    return fail(moved.error());
  }
  // The wrapper is moved out before erase, since erase invalidates wv. The entry then goes to the
  // end of the new window's list.
  WebviewWrapper wrapper = std::move(*wv);
  list.erase(wv);
  // Updates the id shared with the web view's dispatchers and drag-drop handler, so later messages
  // and events name the new window.
  wrapper.window_id->set(reparent.window_id);
  new_it->second.webviews.push_back(std::move(wrapper));
  // An empty expected is the success answer.
  reparent.reply.send({});
}

// Recomputes a web view's stored auto-resize bounds from its current bounds and the window's inner
// size. A web view with auto-resize off holds nullopt and is left alone.
void apply_auto_resize_bounds(WebviewWrapper& webview, platform::NativeWindow& window) {
  std::optional<WebviewBounds> bounds;
  {
    // auto_resize pairs a mutex with the optional bounds. The lock is held only to copy the value
    // and later to store it, never across the native calls.
    std::lock_guard lock(webview.auto_resize->first);
    bounds = webview.auto_resize->second;
  }
  if (!bounds) return;
  auto current = webview.webview->bounds();
  // If the bounds cannot be read, the stored value stays as it was.
  if (!current) return log::error(k_target, "failed to get webview bounds: {}", current.error());
  const double scale = window.scale_factor();
  // The window's physical inner size is converted with the same scale, so auto_resize_bounds
  // receives the window size in logical units alongside that scale.
  const auto updated = auto_resize_bounds(*current, to_logical(window.inner_size(), scale), scale);
  std::lock_guard lock(webview.auto_resize->first);
  webview.auto_resize->second = updated;
}

// Runs one web view operation, looking the web view up by id inside the window that owns it.
void handle_webview_message(RuntimeContext& context, WindowId window_id, WebviewId webview_id,
                            WebviewMessage message) {
  namespace vm = webview_message;
  // Reparent is handled first because it looks up two windows and moves the wrapper between them,
  // which the single lookup below cannot do.
  if (auto* reparent = std::get_if<vm::Reparent>(&message)) {
    return handle_reparent(context, window_id, webview_id, std::move(*reparent));
  }
  auto& windows = context.windows();
  auto it = windows.find(window_id);
  // A missing window or web view drops the message, and any reply sender in it is destroyed
  // unsent.
  if (it == windows.end()) return;
  WindowWrapper& window = it->second;
  auto wv = std::find_if(window.webviews.begin(), window.webviews.end(),
                         [&](const auto& w) { return w.id == webview_id; });
  if (wv == window.webviews.end()) return;
  WebviewWrapper& wrapper = *wv;
  // Keeps the native web view alive for the whole operation, since Close erases the wrapper that
  // holds the other reference.
  const std::shared_ptr<platform::NativeWebview> webview_ptr = wrapper.webview;
  platform::NativeWebview& webview = *webview_ptr;

  std::visit(
      [&](auto&& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, vm::AddEventListener>) {
          std::lock_guard lock(wrapper.listeners->mutex);
          wrapper.listeners->listeners.emplace(m.id, std::move(m.listener));
        } else if constexpr (std::is_same_v<M, vm::EvaluateScript>) {
          // Script results are not returned; only a failure to run the script is logged.
          log_failure("failed to evaluate script: ", webview.evaluate_script(m.script));
        } else if constexpr (std::is_same_v<M, vm::CookiesForUrl>) {
          // Cookie failures are both logged and returned. The returned error is
          // FailedToReceiveMessage and does not carry the text.
          auto cookies = webview.cookies_for_url(m.url);
          if (cookies) {
            m.reply.send(std::move(*cookies));
          } else {
            log::error(k_target, "failed to get cookies: {}", cookies.error());
            m.reply.send(std::unexpected(webview_error(cookies.error())));
          }
        } else if constexpr (std::is_same_v<M, vm::Cookies>) {
          auto cookies = webview.cookies();
          if (cookies) {
            m.reply.send(std::move(*cookies));
          } else {
            log::error(k_target, "failed to get cookies: {}", cookies.error());
            m.reply.send(std::unexpected(webview_error(cookies.error())));
          }
        } else if constexpr (std::is_same_v<M, vm::SetCookie>) {
          log_failure("failed to set webview cookie: ", webview.set_cookie(m.cookie));
        } else if constexpr (std::is_same_v<M, vm::DeleteCookie>) {
          log_failure("failed to delete webview cookie: ", webview.delete_cookie(m.cookie));
        } else if constexpr (is_one_of<M, vm::WebviewEvent, vm::SynthesizedWindowEvent>) {
          // The event handler delivers these before they reach here.
        } else if constexpr (std::is_same_v<M, vm::Navigate>) {
          // The URL is logged along with the error, so the failing navigation can be identified.
          if (auto loaded = webview.load_url(m.url); !loaded) {
            log::error(k_target, "failed to navigate to url {}: {}", m.url, loaded.error());
          }
        } else if constexpr (std::is_same_v<M, vm::Reload>) {
          log_failure("failed to reload: ", webview.reload());
        } else if constexpr (std::is_same_v<M, vm::Print>) {
          log_failure("failed to print: ", webview.print());
        } else if constexpr (std::is_same_v<M, vm::Close>) {
          // Destroys the wrapper, leaving wrapper and wv dangling; nothing after this in the
          // branch may touch them.
          window.webviews.erase(wv);
        } else if constexpr (std::is_same_v<M, vm::Show>) {
          log_failure("failed to change webview visibility: ", webview.set_visible(true));
        } else if constexpr (std::is_same_v<M, vm::Hide>) {
          log_failure("failed to change webview visibility: ", webview.set_visible(false));
        } else if constexpr (is_one_of<M, vm::SetPosition, vm::SetSize, vm::SetBounds>) {
          // SetPosition and SetSize keep the other half of the current bounds. For example,
          // SetSize with 300×200 on bounds at (10, 20) sized 800×600 results in (10, 20) sized
          // 300×200.
          Rect bounds;
          if constexpr (std::is_same_v<M, vm::SetBounds>) {
            bounds = m.bounds;
          } else {
            auto current = webview.bounds();
            if (!current) {
              // Without the current bounds nothing is set, because the half that should stay
              // unchanged would be unknown.
              return log::error(k_target, "failed to get webview bounds: {}", current.error());
            }
            bounds = *current;
            if constexpr (std::is_same_v<M, vm::SetPosition>) bounds.position = m.position;
            if constexpr (std::is_same_v<M, vm::SetSize>) bounds.size = m.size;
          }
          // Picks the error prefix at compile time from the message type.
          const char* prefix = std::is_same_v<M, vm::SetPosition> ? "failed to set webview position: "
                               : std::is_same_v<M, vm::SetSize>   ? "failed to set webview size: "
                                                                  : "failed to set webview bounds: ";
          if (auto set = webview.set_bounds(bounds); !set) {
            return log::error(k_target, "{}{}", prefix, set.error());
          }
          // After any geometry change, the stored auto-resize bounds are recomputed from the new
          // bounds, provided the window still has a native window.
          if (window.window) apply_auto_resize_bounds(wrapper, *window.window);
        } else if constexpr (std::is_same_v<M, vm::SetFocus>) {
          log_failure("failed to focus webview: ", webview.focus());
        } else if constexpr (std::is_same_v<M, vm::Reparent>) {
          // Handled above.
        } else if constexpr (std::is_same_v<M, vm::SetAutoResize>) {
          // Stays nullopt when auto-resize is being turned off or the window has no native window;
          // storing nullopt means auto-resize is off.
          std::optional<WebviewBounds> bounds;
          if (m.auto_resize && window.window) {
            auto current = webview.bounds();
            if (!current) {
              return log::error(k_target, "failed to get webview bounds: {}", current.error());
            }
            const double scale = window.window->scale_factor();
            // The same computation as apply_auto_resize_bounds, but seeded from the bounds at the
            // moment auto-resize is switched on.
            bounds = auto_resize_bounds(*current, to_logical(window.window->inner_size(), scale),
                                        scale);
          }
          std::lock_guard lock(wrapper.auto_resize->first);
          wrapper.auto_resize->second = bounds;
        } else if constexpr (std::is_same_v<M, vm::SetZoom>) {
          log_failure("failed to set webview zoom: ", webview.set_zoom(m.scale));
        } else if constexpr (std::is_same_v<M, vm::SetBackgroundColor>) {
          webview.set_background_color(m.color);
        } else if constexpr (std::is_same_v<M, vm::ClearAllBrowsingData>) {
          log_failure("failed to clear webview browsing data: ", webview.clear_all_browsing_data());
        } else if constexpr (std::is_same_v<M, vm::Url>) {
          // Unlike cookie reads, a URL failure is sent back without being logged.
          auto url = webview.url();
          if (url) {
            m.reply.send(std::move(*url));
          } else {
            m.reply.send(std::unexpected(webview_error(url.error())));
          }
        } else if constexpr (is_one_of<M, vm::Bounds, vm::Position, vm::Size>) {
          auto bounds = webview.bounds();
          if (!bounds) return m.reply.send(std::unexpected(webview_error(bounds.error())));
          // Falls back to a scale of 1.0 when the native window is gone, so values pass through
          // unscaled. A logical position (10, 20) becomes (15, 30) at scale 1.5 but stays (10, 20)
          // at 1.0.
          const double scale = window.window ? window.window->scale_factor() : 1.0;
          // Bounds is sent exactly as reported, with no scaling.
          if constexpr (std::is_same_v<M, vm::Bounds>) m.reply.send(*bounds);
          if constexpr (std::is_same_v<M, vm::Position>) {
            m.reply.send(bounds->position.to_physical(scale));
          }
          if constexpr (std::is_same_v<M, vm::Size>) m.reply.send(bounds->size.to_physical(scale));
        } else if constexpr (std::is_same_v<M, vm::WithWebview>) {
          // Without a native window, the callback is dropped without being called.
          if (window.window) m.callback(webview, *window.window);
        } else {
          static_assert(sizeof(M) == 0, "webview message not handled");
        }
      },
      std::move(message));
}

}  // namespace

// The entry point for one posted message, run on the main thread. Each branch moves the payload
// out of the message, so the message is consumed.
void handle_user_message(RuntimeContext& context, Message message) {
  std::visit(
      [&](auto&& m) {
        using M = std::decay_t<decltype(m)>;
        platform::EventLoop& loop = context.event_loop();
        if constexpr (std::is_same_v<M, message::Task>) {
          // The task runs inline, so a long task delays every later message and event.
          m.callback();
        } else if constexpr (std::is_same_v<M, message::SetActivationPolicy>) {
          loop.set_activation_policy(m.policy);
        } else if constexpr (std::is_same_v<M, message::SetDockVisibility>) {
          loop.set_dock_visibility(m.visible);
        } else if constexpr (std::is_same_v<M, message::RequestExit>) {
          // RequestExit must be handled before a message reaches this function; reaching this
          // branch aborts.
          fatal("cannot handle RequestExit on the main thread");
        } else if constexpr (std::is_same_v<M, message::Application>) {
          std::visit(
              [&](auto&& a) {
                using A = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<A, application_message::Show>) {
                  loop.show_application();
                } else if constexpr (std::is_same_v<A, application_message::Hide>) {
                  loop.hide_application();
                } else if constexpr (std::is_same_v<A, application_message::FetchDataStoreIdentifiers>) {
                  // The move-only done is moved into a shared_ptr so the completion lambda stays
                  // copyable. The loop calls it later, after this handler has returned.
                  loop.fetch_data_store_identifiers(
                      [done = std::make_shared<decltype(a.done)>(std::move(a.done))](auto result) {
                        // A failure is logged and then reported as FailedToReceiveMessage; the
                        // loop's error text is not carried in the result.
                        if (!result) {
                          log::error(k_target, "failed to fetch data store identifiers: {}",
                                     result.error());
                          (*done)(std::unexpected(
                              RuntimeError(RuntimeError::Kind::FailedToReceiveMessage)));
                          return;
                        }
                        (*done)(std::move(*result));
                      });
                } else if constexpr (std::is_same_v<A, application_message::RemoveDataStore>) {
                  // Here a failure is reported as FailedToRemoveDataStore and is not logged.
                  loop.remove_data_store(
                      a.id, [done = std::make_shared<decltype(a.done)>(std::move(a.done))](auto result) {
                        if (!result) {
                          (*done)(std::unexpected(
                              RuntimeError(RuntimeError::Kind::FailedToRemoveDataStore)));
                          return;
                        }
                        (*done)({});
                      });
                }
              },
              std::move(m.message));
        } else if constexpr (std::is_same_v<M, message::Window>) {
          handle_window_message(context, m.window_id, std::move(m.message));
        } else if constexpr (std::is_same_v<M, message::Webview>) {
          handle_webview_message(context, m.window_id, m.webview_id, std::move(m.message));
        } else if constexpr (std::is_same_v<M, message::EventLoopWindowTarget>) {
          // SetDeviceEventFilter has no branch, so it does nothing.
          std::visit(
              [&](auto&& t) {
                using T = std::decay_t<decltype(t)>;
                if constexpr (std::is_same_v<T, event_loop_target_message::CursorPosition>) {
                  // The loop's answer, success or error, is passed through unchanged.
                  t.reply.send(loop.cursor_position());
                } else if constexpr (std::is_same_v<T, event_loop_target_message::SetTheme>) {
                  loop.set_theme(t.theme);
                }
              },
              std::move(m.message));
        } else if constexpr (std::is_same_v<M, message::CreateWebview>) {
          auto& windows = context.windows();
          auto it = windows.find(m.window_id);
          // The window must exist and have its native window before the creator runs; otherwise
          // the request is dropped.
          if (it == windows.end() || !it->second.window) return;
          auto webview = m.create(context, it->second);
          if (!webview) {
            // Creation errors are only logged, because the sender has no reply channel.
            return log::error(k_target, "failed to create webview: {}", webview.error().message());
          }
          // The creation may have run callbacks; look the window up again.
          it = windows.find(m.window_id);
          if (it == windows.end()) return;
          // Only after a successful creation is the web view listed and the window marked as
          // having children.
          it->second.webviews.push_back(std::move(*webview));
          it->second.has_children = true;
        } else if constexpr (std::is_same_v<M, message::CreateWindow>) {
          // window_id is not checked first: insert_or_assign replaces any wrapper already stored
          // under it.
          auto window = m.create(context);
          if (!window) {
            return log::error(k_target, "failed to create window: {}", window.error().message());
          }
          context.windows().insert_or_assign(m.window_id, std::move(*window));
        } else if constexpr (std::is_same_v<M, message::CreateRawWindow>) {
          // The label and attributes are produced here, on the main thread, just before the native
          // window is built.
          auto [label, attributes] = m.attributes();
          auto window = loop.create_window(attributes);
          // On failure the reply is destroyed unsent, so the caller sees its channel closed.
          if (!window) {
            return log::error(k_target, "failed to create window: {}", window.error().message());
          }
          (*window)->request_redraw();
          // Maps the native window id to the runtime id, so the loop's native events can be routed
          // to this entry.
          context.window_id_store().insert((*window)->id(), m.window_id);
          // A bare wrapper holding only the label and the native window; no web views or listeners
          // are added here.
          WindowWrapper wrapper;
          wrapper.label = std::move(label);
          wrapper.window = *window;
          // The weak pointer is taken before the wrapper is moved into the table, because after
          // the move wrapper.window can no longer be relied on.
          std::weak_ptr<platform::NativeWindow> weak = wrapper.window;
          context.windows().insert_or_assign(m.window_id, std::move(wrapper));
          // The caller gets only a weak pointer, so the table remains the owner of the native
          // window.
          m.reply.send(std::move(weak));
        } else if constexpr (std::is_same_v<M, message::UserEvent>) {
          // Delivered by the event handler; a user event sent inline has nowhere else to go.
        }
      },
      std::move(message));
}

}  // namespace arvel::runtime
