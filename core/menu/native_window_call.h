#pragma once

#include "core/app/error.h"
#include "core/window/window.h"
#include "runtime/platform/app_chrome.h"
#include "runtime/platform/native_window.h"
#include "runtime/platform/shell.h"

namespace arvel::menu_detail {

// Runs `fn(native_window, chrome)` on the main thread for `window`; `FailedToReceiveMessage`
// when the native window is gone, as a window getter reports it.
template <typename F>
Result<void> call_with_native_window(const Window& window, F&& fn) {
  auto answer = window.dispatcher().call(
      [&fn](runtime::WindowAccess& w) -> Result<void> { return fn(w.window, w.shell.chrome()); });
  if (!answer) return std::unexpected(error::FailedToReceiveMessage{});
  return std::move(*answer);
}

}  // namespace arvel::menu_detail
