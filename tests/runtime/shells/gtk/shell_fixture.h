#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "runtime/platform/app_chrome.h"
#include "runtime/platform/event_loop.h"
#include "runtime/platform/web_engine.h"
#include "runtime/platform/window_system.h"
#include "runtime/shells/gtk/gtk_shell.h"

namespace arvel::runtime::gtk::testing {

using namespace std::chrono_literals;

// A GTK event loop on the test's main thread, driven step by step. Tests skip without a display.
class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY: the GTK shell needs an X server";
    shell = create_shell();
  }

  // Pumps the loop until `done` holds; false when `timeout` passed first.
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (auto code = shell->loop().pump(handler())) {
        exit_code = code;
        return done();
      }
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }

  // Pumps for `duration`, letting the window system settle.
  void pump_for(std::chrono::milliseconds duration) {
    const auto deadline = std::chrono::steady_clock::now() + duration;
    pump_until([&] { return std::chrono::steady_clock::now() > deadline; }, duration + 1s);
  }

  // Records window events; `on_event` sees every event first and may end the loop.
  platform::EventLoop::Handler handler() {
    return [this](platform::ShellEvent event, platform::ControlFlow& flow) {
      if (on_event) on_event(event, flow);
      if (auto* w = std::get_if<platform::shell_event::WindowEvent>(&event)) {
        window_events.push_back({w->window_id, w->event});
      } else if (std::holds_alternative<platform::shell_event::LoopDestroyed>(event)) {
        loop_destroyed = true;
      } else if (auto* user = std::get_if<platform::shell_event::UserEvent>(&event)) {
        user_events.push_back(std::move(user->payload));
      }
    };
  }

  template <typename E>
  [[nodiscard]] std::vector<E> events_of(platform::NativeWindowId id) const {
    std::vector<E> found;
    for (const auto& [window, event] : window_events) {
      if (window != id) continue;
      if (const auto* e = std::get_if<E>(&event)) found.push_back(*e);
    }
    return found;
  }

  struct RecordedWindowEvent {
    platform::NativeWindowId window;
    platform::ShellWindowEvent event;
  };

  std::unique_ptr<platform::Shell> shell;
  std::function<void(platform::ShellEvent&, platform::ControlFlow&)> on_event;
  std::vector<RecordedWindowEvent> window_events;
  std::vector<std::unique_ptr<platform::UserPayload>> user_events;
  bool loop_destroyed = false;
  std::optional<int> exit_code;
};

// Where the toolkit placed a widget, in its parent's coordinates.
inline GtkAllocation allocation_of(GtkWidget* widget) {
  GtkAllocation allocation{};
  gtk_widget_get_allocation(widget, &allocation);
  return allocation;
}

}  // namespace arvel::runtime::gtk::testing
