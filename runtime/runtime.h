#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "runtime/dispatch.h"
#include "runtime/events.h"
#include "runtime/platform/event_loop.h"
#include "runtime/platform/shell.h"

namespace arvel::runtime {

struct PostedPayload;

// The desktop runtime: owns the shell's event loop on the main thread, turns shell events into
// run events and window events, and handles the messages that other threads post.
class Runtime {
 public:
  using Callback = std::function<void(RunEvent)>;

  // Takes the shell, created on this (the main) thread.
  explicit Runtime(std::unique_ptr<platform::Shell> shell);
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  // Closes the windows that are still open, with their web views and handlers, while the loop
  // still exists. Handlers hold the application, which holds dispatchers of this runtime: a
  // runtime dropped without its loop having run to its end would otherwise keep both alive.
  ~Runtime();

  [[nodiscard]] RuntimeHandle handle() const { return RuntimeHandle(m_context); }
  [[nodiscard]] const std::shared_ptr<RuntimeContext>& context() const { return m_context; }
  [[nodiscard]] platform::Shell& shell() { return *m_shell; }

  // Runs the loop until it exits, then ends the process with the loop's exit code.
  [[noreturn]] void run(Callback callback);
  // Runs the loop until it exits and returns its exit code.
  int run_return(Callback callback);
  // Handles what is pending and returns; the exit code once the loop has ended. For tests and
  // embedders that drive the loop themselves.
  std::optional<int> pump(const Callback& callback);

 private:
  // `handle_event` behind the barrier that keeps exceptions out of the loop.
  platform::EventLoop::Handler loop_handler(const Callback& callback);
  void handle_event(platform::ShellEvent event, platform::ControlFlow& flow,
                    const Callback& callback);
  void handle_posted(PostedPayload& payload, platform::ControlFlow& flow, const Callback& callback);
  void handle_window_event(platform::NativeWindowId native_id, platform::ShellWindowEvent event,
                           platform::ControlFlow& flow, const Callback& callback);
  void close_request_flow(WindowId window_id, const Callback& callback);
  void close_window(WindowId window_id);
  void exit_requested(std::optional<std::int32_t> code, platform::ControlFlow& flow,
                      const Callback& callback);

  std::unique_ptr<platform::Shell> m_shell;
  std::shared_ptr<RuntimeContext> m_context;
  bool m_exiting = false;
};

}  // namespace arvel::runtime
