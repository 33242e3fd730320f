#pragma once

#include <string>

#include "core/app/error.h"
#include "runtime/events.h"

namespace arvel {

class AppManager;
class Window;
class Webview;

// The names of the events the framework emits about windows and web views.
namespace builtin_event {
inline constexpr std::string_view k_window_created = "arvel://window-created";
inline constexpr std::string_view k_webview_created = "arvel://webview-created";
inline constexpr std::string_view k_resize = "arvel://resize";
inline constexpr std::string_view k_move = "arvel://move";
inline constexpr std::string_view k_close_requested = "arvel://close-requested";
inline constexpr std::string_view k_destroyed = "arvel://destroyed";
inline constexpr std::string_view k_focus = "arvel://focus";
inline constexpr std::string_view k_blur = "arvel://blur";
inline constexpr std::string_view k_scale_change = "arvel://scale-change";
inline constexpr std::string_view k_theme_changed = "arvel://theme-changed";
inline constexpr std::string_view k_drag_enter = "arvel://drag-enter";
inline constexpr std::string_view k_drag_over = "arvel://drag-over";
inline constexpr std::string_view k_drag_drop = "arvel://drag-drop";
inline constexpr std::string_view k_drag_leave = "arvel://drag-leave";
}  // namespace builtin_event

// Emits the built-in event for one event of the window labelled `label`. Before a close request
// is announced, a page listening for it on this window (as `Window` or `WebviewWindow`) keeps the
// window open through the event's prevent signal; the page then decides.
Result<void> emit_window_event(AppManager& manager, const std::string& label,
                               const runtime::WindowEvent& event);
// Emits the drag-and-drop events of the web view labelled `label` to its listeners.
Result<void> emit_webview_event(AppManager& manager, const std::string& label,
                                const runtime::WebviewEvent& event);

// Installs on a window (or web view) just attached the listener that forwards its native events
// to the event bus. The listener holds the manager weakly; failures are logged.
void forward_window_events(const Window& window);
void forward_webview_events(const Webview& webview);

// "arvel://window-created" / "arvel://webview-created" to everybody, with {"label": label}.
Result<void> announce_window_created(AppManager& manager, const std::string& label);
Result<void> announce_webview_created(AppManager& manager, const std::string& label);

}  // namespace arvel
