/*
 * Turns native window and web view events into named events on the application's listener bus.
 * `forward_window_events` and `forward_webview_events` install dispatcher callbacks that hold the
 * manager weakly. Each callback passes the event, with the label captured at install time, to
 * `emit_window_event` or `emit_webview_event`. Those map each variant to a `builtin_event` name
 * and a JSON payload. Drag events share `drag_event` and `emit_drag_event`, and a close request
 * may first be held open for a listening page.
 */
#include "core/event/builtin_events.h"

#include <memory>

#include "core/app/scopes.h"
#include "core/event/listeners.h"
#include "core/manager/app_manager.h"
#include "core/manager/webview_manager.h"
#include "core/webview/webview.h"
#include "core/window/window.h"
#include "utils/log.h"

namespace arvel {
namespace {

namespace we = runtime::window_events;
namespace dd = runtime::platform::drag_drop;
using json::Value;

constexpr std::string_view k_log_target = "arvel::event";

Value position_json(const runtime::PhysicalPosition<double>& position) {
  return Value{{"x", position.x}, {"y", position.y}};
}

// The event name and payload of one drag event.
std::pair<std::string_view, Value> drag_event(const runtime::DragDropEvent& event) {
  // Enter and Drop carry the paths and the position, and Over carries only the position; any other
  // alternative is sent as a drag-leave with a null payload.
  return std::visit(
      [](const auto& e) -> std::pair<std::string_view, Value> {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, dd::Enter>) {
          return {builtin_event::k_drag_enter,
                  Value{{"paths", e.paths}, {"position", position_json(e.position)}}};
        } else if constexpr (std::is_same_v<E, dd::Over>) {
          return {builtin_event::k_drag_over, Value{{"position", position_json(e.position)}}};
        } else if constexpr (std::is_same_v<E, dd::Drop>) {
          return {builtin_event::k_drag_drop,
                  Value{{"paths", e.paths}, {"position", position_json(e.position)}}};
        } else {
          return {builtin_event::k_drag_leave, Value(nullptr)};
        }
      },
      event);
}

// Whether every registered web view of the window labelled `label` bears that label (a window
// without web views counts as one).
bool is_webview_window(AppManager& manager, const std::string& label) {
  // Checks every registered web view. Example: a window "main" holding only a web view "main"
  // gives true; if it also holds a web view "side", that one makes it false.
  for (const auto& webview : manager.webviews().all()) {
    if (webview.window_label() == label && webview.label() != label) return false;
  }
  return true;
}

Result<void> emit_drag_event(AppManager& manager, const std::string& label,
                             const runtime::DragDropEvent& event) {
  // `state<Scopes>()` ends the process through `fatal` when no `Scopes` was managed, so such a
  // drop stops here, before anything is emitted.
  if (std::holds_alternative<dd::Drop>(event)) {
    // Dropped files reach the page; the application's scopes must exist to take them.
    (void)manager.state().state<Scopes>();
  }
  auto [name, payload] = drag_event(event);
  // When the window's web views all share its label, the emission is addressed to `AnyLabel`,
  // reaching that label's Window, Webview and WebviewWindow listeners; otherwise it goes through
  // `emit_to_window`.
  if (is_webview_window(manager, label)) {
    return manager.listeners().emit_to(EventTarget::any_label(label), name, payload);
  }
  return manager.listeners().emit_to_window(label, name, payload);
}

}  // namespace

Result<void> emit_window_event(AppManager& manager, const std::string& label,
                               const runtime::WindowEvent& event) {
  Listeners& listeners = manager.listeners();
  return std::visit(
      [&](const auto& e) -> Result<void> {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, we::Resized>) {
          return listeners.emit_to_window(
              label, builtin_event::k_resize, Value{{"width", e.size.width}, {"height", e.size.height}});
        } else if constexpr (std::is_same_v<E, we::Moved>) {
          return listeners.emit_to_window(label, builtin_event::k_move,
                                          Value{{"x", e.position.x}, {"y", e.position.y}});
        } else if constexpr (std::is_same_v<E, we::CloseRequested>) {
          // An `Any` listener does not keep a window open: only a page that listens on this
          // window takes over the decision.
          const bool page_decides =
              listeners.has_js_listener(builtin_event::k_close_requested, [&](const EventTarget& t) {
                return (t.kind == EventTarget::Kind::Window ||
                        t.kind == EventTarget::Kind::WebviewWindow) &&
                       t.label == label;
              });
          // Sending true keeps the window open so the page can decide. The event is emitted
          // afterwards in either case, with a null payload.
          if (page_decides && e.signal) e.signal->send(true);
          return listeners.emit_to_window(label, builtin_event::k_close_requested, nullptr);
        } else if constexpr (std::is_same_v<E, we::Destroyed>) {
          return listeners.emit_to_window(label, builtin_event::k_destroyed, nullptr);
        } else if constexpr (std::is_same_v<E, we::Focused>) {
          return listeners.emit_to_window(
              label, e.focused ? builtin_event::k_focus : builtin_event::k_blur, nullptr);
        } else if constexpr (std::is_same_v<E, we::ScaleFactorChanged>) {
          return listeners.emit_to_window(
              label, builtin_event::k_scale_change,
              Value{{"scaleFactor", e.scale_factor},
                    {"size", {{"width", e.new_inner_size.width}, {"height", e.new_inner_size.height}}}});
        } else if constexpr (std::is_same_v<E, we::ThemeChanged>) {
          // The theme is sent as the bare string "dark" or "light"; any theme other than Dark
          // gives "light".
          return listeners.emit_to_window(
              label, builtin_event::k_theme_changed,
              e.theme == runtime::Theme::Dark ? "dark" : "light");
        } else {
          // The remaining alternative wraps a drag event, which takes the shared drag path.
          return emit_drag_event(manager, label, e.event);
        }
      },
      event);
}

Result<void> emit_webview_event(AppManager& manager, const std::string& label,
                                const runtime::WebviewEvent& event) {
  // Only the DragDrop alternative is read here; unlike window drags, the result always goes to the
  // web view's own label.
  const auto& drag = std::get<runtime::webview_events::DragDrop>(event);
  if (std::holds_alternative<dd::Drop>(drag.event)) (void)manager.state().state<Scopes>();
  auto [name, payload] = drag_event(drag.event);
  return manager.listeners().emit_to_webview(label, name, payload);
}

void forward_window_events(const Window& window) {
  std::weak_ptr<AppManager> weak = window.app_handle().manager_ptr();
  window.dispatcher().on_window_event([weak, label = window.label()](const runtime::WindowEvent& e) {
    // Once the manager is gone the event is dropped silently; the weak pointer keeps the callback
    // from holding the manager alive.
    auto manager = weak.lock();
    if (!manager) return;
    if (auto emitted = emit_window_event(*manager, label, e); !emitted) {
      log::error(k_log_target, "failed to emit window event: {}", emitted.error().message());
    }
  });
}

void forward_webview_events(const Webview& webview) {
  std::weak_ptr<AppManager> weak = webview.app_handle().manager_ptr();
  webview.dispatcher().on_webview_event(
      [weak, label = webview.label()](const runtime::WebviewEvent& e) {
        auto manager = weak.lock();
        if (!manager) return;
        if (auto emitted = emit_webview_event(*manager, label, e); !emitted) {
          log::error(k_log_target, "failed to emit webview event: {}", emitted.error().message());
        }
      });
}

// Sent to every listener through `emit`, not to one target.
Result<void> announce_window_created(AppManager& manager, const std::string& label) {
  return manager.listeners().emit(builtin_event::k_window_created, Value{{"label", label}});
}

Result<void> announce_webview_created(AppManager& manager, const std::string& label) {
  return manager.listeners().emit(builtin_event::k_webview_created, Value{{"label", label}});
}

}  // namespace arvel
