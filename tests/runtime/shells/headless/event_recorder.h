/*
 * Turns shell events into short strings, so headless-loop tests can compare a whole pass as a list
 * of strings. `describe` visits the event variant, and for window events a nested visitor over the
 * window-event variant, producing one line per event. `Recorder` supplies a handler that appends
 * those lines and can ask the loop to exit once a chosen line appears. `NumberPayload` is the only
 * user payload whose number `describe` can read back.
 */
#pragma once

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <string>
#include <vector>

#include "runtime/platform/event_loop.h"
#include "runtime/shells/headless/headless_shell.h"

namespace arvel::runtime::headless::testing {

// A payload carrying a number, to tell posted payloads apart.
struct NumberPayload : platform::UserPayload {
  explicit NumberPayload(int n) : number(n) {}
  int number;
};

// One line per event, in a form a test can compare: "init", "user 3", "resized 800x600", ...
inline std::string describe(const platform::ShellEvent& event) {
  namespace se = platform::shell_event;
  namespace we = platform::window_event;
  struct Describe {
    std::string operator()(const se::NewEvents& e) const {
      return e.cause == platform::StartCause::Init ? "init" : "new events";
    }
    std::string operator()(const se::MainEventsCleared&) const { return "cleared"; }
    std::string operator()(const se::LoopDestroyed&) const { return "destroyed loop"; }
    std::string operator()(const se::Opened& e) const {
      return fmt::format("opened {}", fmt::join(e.urls, " "));
    }
    std::string operator()(const se::Reopen& e) const {
      return fmt::format("reopen {}", e.has_visible_windows);
    }
    std::string operator()(const se::UserEvent& e) const {
      // Any other payload type makes the dynamic_cast yield null, so it is described as "user -1".
      const auto* number = dynamic_cast<const NumberPayload*>(e.payload.get());
      return fmt::format("user {}", number ? number->number : -1);
    }
    std::string operator()(const se::WindowEvent& e) const {
      struct Window {
        std::string operator()(const we::Resized& w) const {
          return fmt::format("resized {}x{}", w.size.width, w.size.height);
        }
        std::string operator()(const we::Moved& w) const {
          return fmt::format("moved {},{}", w.position.x, w.position.y);
        }
        std::string operator()(const we::CloseRequested&) const { return "close requested"; }
        std::string operator()(const we::Destroyed&) const { return "destroyed"; }
        std::string operator()(const we::Focused& w) const {
          return w.focused ? "focused" : "blurred";
        }
        std::string operator()(const we::ScaleFactorChanged& w) const {
          return fmt::format("scale {} {}x{}", w.scale_factor, w.new_inner_size.width,
                             w.new_inner_size.height);
        }
        std::string operator()(const we::ThemeChanged& w) const {
          return fmt::format("theme {}", config::theme_name(w.theme));
        }
        std::string operator()(const we::Other&) const { return "other"; }
      };
      // Window lines start with the window id; for example, window 1 resized to 800 by 600 gives
      // "#1 resized 800x600".
      return fmt::format("#{} {}", e.window_id, std::visit(Window{}, e.event));
    }
  };
  return std::visit(Describe{}, event);
}

// Pumps `loop` once and returns what the handler saw. `exit_on` sets exit with that code when
// an event is described so.
struct Recorder {
  std::vector<std::string> events;
  std::string exit_on;
  int exit_code = 0;

  platform::EventLoop::Handler handler() {
    return [this](platform::ShellEvent event, platform::ControlFlow& flow) {
      events.push_back(describe(event));
      // The check runs after the line is recorded, so the exiting event itself appears in
      // `events`. An empty `exit_on` never matches, which disables the exit.
      if (!exit_on.empty() && events.back() == exit_on) flow.set_exit(exit_code);
    };
  }
  std::vector<std::string> pump(HeadlessShell& loop) {
    // Cleared here so the returned list holds only this pass. Calling `handler()` directly skips
    // this clearing and appends to the old lines.
    events.clear();
    loop.pump(handler());
    return events;
  }
};

}  // namespace arvel::runtime::headless::testing
