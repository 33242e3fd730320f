#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runtime/dpi.h"
#include "runtime/platform/types.h"
#include "runtime/prevent_signal.h"

namespace arvel::runtime {

using platform::DragDropEvent;
using platform::Theme;

// Events of a window, as listeners and the application see them.
namespace window_events {
struct Resized { PhysicalSize<std::uint32_t> size; };
struct Moved { PhysicalPosition<std::int32_t> position; };
// Sending true on `signal` keeps the window open.
struct CloseRequested { PreventSender signal; };
struct Destroyed {};
struct Focused { bool focused; };
struct ScaleFactorChanged { double scale_factor; PhysicalSize<std::uint32_t> new_inner_size; };
struct ThemeChanged { Theme theme; };
struct DragDrop { DragDropEvent event; };
}  // namespace window_events

using WindowEvent =
    std::variant<window_events::Resized, window_events::Moved, window_events::CloseRequested,
                 window_events::Destroyed, window_events::Focused,
                 window_events::ScaleFactorChanged, window_events::ThemeChanged,
                 window_events::DragDrop>;

// Events of a web view: drag and drop over a web view that is not its window's content.
namespace webview_events {
struct DragDrop { DragDropEvent event; };
}  // namespace webview_events

using WebviewEvent = std::variant<webview_events::DragDrop>;

using WindowEventListener = std::function<void(const WindowEvent&)>;
using WebviewEventListener = std::function<void(const WebviewEvent&)>;

// What the runtime reports to the application callback.
namespace run_events {
struct Exit {};
// Sending true on `signal` keeps the loop running.
struct ExitRequested { std::optional<std::int32_t> code; PreventSender signal; };
struct WindowEvent { std::string label; runtime::WindowEvent event; };
struct WebviewEvent { std::string label; runtime::WebviewEvent event; };
struct Ready {};
struct Resumed {};
struct MainEventsCleared {};
struct Opened { std::vector<std::string> urls; };
struct Reopen { bool has_visible_windows; };
// An application message posted through the runtime (the framework's menu and tray events).
struct UserEvent { std::any message; };
}  // namespace run_events

using RunEvent =
    std::variant<run_events::Exit, run_events::ExitRequested, run_events::WindowEvent,
                 run_events::WebviewEvent, run_events::Ready, run_events::Resumed,
                 run_events::MainEventsCleared, run_events::Opened, run_events::Reopen,
                 run_events::UserEvent>;

}  // namespace arvel::runtime
