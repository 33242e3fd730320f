#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/platform/types.h"

namespace arvel::runtime::platform {

// What the runtime posts through the proxy; opaque to the shell, which hands it back unchanged.
class UserPayload {
 public:
  virtual ~UserPayload() = default;
};

enum class StartCause { Init, Poll, WaitCancelled };

namespace shell_event {
struct NewEvents { StartCause cause; };
struct MainEventsCleared {};
struct LoopDestroyed {};
struct Opened { std::vector<std::string> urls; };
struct Reopen { bool has_visible_windows; };
struct UserEvent { std::unique_ptr<UserPayload> payload; };
struct WindowEvent { NativeWindowId window_id; ShellWindowEvent event; };
}  // namespace shell_event

using ShellEvent =
    std::variant<shell_event::NewEvents, shell_event::MainEventsCleared,
                 shell_event::LoopDestroyed, shell_event::Opened, shell_event::Reopen,
                 shell_event::UserEvent, shell_event::WindowEvent>;

// How the loop goes on after the handler returns.
class ControlFlow {
 public:
  void set_wait() {
    if (!m_exit) m_wait = true;
  }
  void set_exit(int code) {
    m_exit = true;
    m_code = code;
  }
  [[nodiscard]] bool is_exit() const { return m_exit; }
  [[nodiscard]] int exit_code() const { return m_code; }

 private:
  bool m_wait = true;
  bool m_exit = false;
  int m_code = 0;
};

// Posts payloads into the loop from any thread.
class EventLoopProxy {
 public:
  virtual ~EventLoopProxy() = default;
  // False when the loop has ended; the payload is then dropped.
  virtual bool send(std::unique_ptr<UserPayload> payload) = 0;
};

// The event loop of the main thread. Every member but `create_proxy` runs on the thread that
// created the loop.
class EventLoop {
 public:
  using Handler = std::function<void(ShellEvent, ControlFlow&)>;

  virtual ~EventLoop() = default;

  [[nodiscard]] virtual std::shared_ptr<EventLoopProxy> create_proxy() = 0;

  // Runs the loop, calling `handler` for every event, until the handler sets the control flow to
  // exit; delivers `LoopDestroyed` last and returns the exit code. `NewEvents(Init)` comes first.
  virtual int run_return(const Handler& handler) = 0;

  // Handles what is pending without waiting for more (the first call delivers `NewEvents(Init)`)
  // and returns; once the handler has set the control flow to exit, delivers `LoopDestroyed` and
  // returns the exit code. Lets a test drive the loop step by step.
  virtual std::optional<int> pump(const Handler& handler) = 0;
};

}  // namespace arvel::runtime::platform
