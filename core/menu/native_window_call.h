#pragma once

#include "core/app/main_thread_call.h"
#include "core/window/window.h"

namespace arvel::menu_detail {

// Runs `fn(native_window, event_loop)` on the main thread for `window`; `FailedToReceiveMessage`
// when the native window is gone, as a window getter reports it.
template <typename F>
Result<void> call_with_native_window(const Window& window, F&& fn) {
  const auto& context = window.dispatcher().context();
  const runtime::WindowId id = window.id();
  return call_on_main_thread(window.app_handle().runtime(), [&]() -> Result<void> {
    auto& windows = context->windows();
    auto it = windows.find(id);
    if (it == windows.end() || !it->second.window) {
      return std::unexpected(error::FailedToReceiveMessage{});
    }
    // Kept alive for the whole call.
    const auto native = it->second.window;
    return fn(*native, context->event_loop());
  });
}

}  // namespace arvel::menu_detail
