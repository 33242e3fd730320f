#pragma once

#include "runtime/window_wrapper.h"

namespace arvel::runtime {

// A window's inner size: its single web view's frame times the scale factor, each side rounded;
// the content area's size when the window has several web views, or none.
[[nodiscard]] inline PhysicalSize<std::uint32_t> window_inner_size(const WindowWrapper& window) {
  if (!window.has_children && window.webviews.size() == 1) {
    if (auto bounds = window.webviews.front().webview->bounds()) {
      const double scale = window.window->scale_factor();
      return to_physical(bounds->size.to_logical(scale), scale);
    }
  }
  return window.window->inner_size();
}

}  // namespace arvel::runtime
