#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <variant>

#include "runtime/error.h"
#include "runtime/events.h"
#include "runtime/platform/event_loop.h"
#include "runtime/runtime_context.h"
#include "runtime/window_wrapper.h"

// What travels through the event loop's proxy. Used by the runtime's own sources only.
namespace arvel::runtime {

namespace posted {
// Work for the main thread: every window, web-view and shell operation posted by another thread.
struct Run {
  std::move_only_function<void(RuntimeContext&)> task;
};
// The requests below need the loop's control flow or the application callback, so only the event
// handler answers them, and they are always posted, even from the main thread.
struct RequestExit {
  std::int32_t code;
};
// The close-request flow for the window: listeners may keep it open.
struct CloseWindow {
  WindowId window_id;
};
// Closes the window at once, without a close request.
struct DestroyWindow {
  WindowId window_id;
};
// Delivered to the application callback as a user run event.
struct UserEvent {
  std::any message;
};
// An event raised by a web view for itself or, when it is its window's content, for its window.
struct WebviewEvent {
  WindowId window_id;
  WebviewId webview_id;
  runtime::WebviewEvent event;
};
struct WindowEvent {
  WindowId window_id;
  runtime::WindowEvent event;
};
}  // namespace posted

using Posted =
    std::variant<posted::Run, posted::RequestExit, posted::CloseWindow, posted::DestroyWindow,
                 posted::UserEvent, posted::WebviewEvent, posted::WindowEvent>;

struct PostedPayload final : platform::UserPayload {
  explicit PostedPayload(Posted m) : message(std::move(m)) {}
  Posted message;
};

// Posts `message` through the proxy, from any thread, the main thread included.
// `FailedToSendMessage` when the loop has ended.
RuntimeResult<void> post(RuntimeContext& context, Posted message);

// Runs `task` on the main thread: at once when called there (it has run when this returns),
// posted otherwise. `FailedToSendMessage` when the loop has ended.
RuntimeResult<void> run_on_main_thread(RuntimeContext& context,
                                       std::move_only_function<void(RuntimeContext&)> task);

}  // namespace arvel::runtime
