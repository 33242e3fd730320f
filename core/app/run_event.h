#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runtime/events.h"

namespace arvel {

using runtime::WebviewEvent;
using runtime::WindowEvent;

// A pointer event of a tray icon, as the status-bar layer reports it.
struct TrayIconEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave };
  enum class Button { Left, Right, Middle };
  enum class ButtonState { Up, Down };
  Kind kind = Kind::Click;
  std::string id;
  runtime::PhysicalPosition<double> position;
  runtime::Rect rect;
  Button button = Button::Left;
  ButtonState button_state = ButtonState::Up;
};

// The application's own event-loop message, posted from the native menu and status-bar layers.
namespace event_loop_messages {
struct MenuEvent { std::string id; };
struct TrayIconEvent { arvel::TrayIconEvent event; };
}  // namespace event_loop_messages
using EventLoopMessage =
    std::variant<event_loop_messages::MenuEvent, event_loop_messages::TrayIconEvent>;

// What the application callback and the plugins see.
namespace run_events {
struct Exit {};
// Sending true on `prevent` keeps the application running.
struct ExitRequested {
  std::optional<std::int32_t> code;
  runtime::PreventSender prevent;
};
struct WindowEvent { std::string label; arvel::WindowEvent event; };
struct WebviewEvent { std::string label; arvel::WebviewEvent event; };
struct Ready {};
struct Resumed {};
struct MainEventsCleared {};
struct Opened { std::vector<std::string> urls; };
struct Reopen { bool has_visible_windows; };
struct MenuEvent { std::string id; };
struct TrayIconEvent { arvel::TrayIconEvent event; };
}  // namespace run_events

using RunEvent =
    std::variant<run_events::Exit, run_events::ExitRequested, run_events::WindowEvent,
                 run_events::WebviewEvent, run_events::Ready, run_events::Resumed,
                 run_events::MainEventsCleared, run_events::Opened, run_events::Reopen,
                 run_events::MenuEvent, run_events::TrayIconEvent>;

}  // namespace arvel
