#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "runtime/pending.h"
#include "runtime/runtime_context.h"

namespace arvel::runtime {

// Where a window of `size` (physical) is centred on `monitor`'s work area: the work area's origin
// plus half the free space on each axis, truncated toward zero.
[[nodiscard]] PhysicalPosition<std::int32_t> calculate_window_center_position(
    PhysicalSize<std::uint32_t> size, const platform::Monitor& monitor);

// The first monitor whose bounds contain the physical point.
[[nodiscard]] std::optional<platform::Monitor> find_monitor_at(
    const std::vector<platform::Monitor>& monitors, double x, double y);

enum class WebviewKind { Content, Child };

// Builds the native window (and, when the pending window has one, its web view as the window's
// content) on the main thread.
[[nodiscard]] RuntimeResult<WindowWrapper> create_window_on_main_thread(
    RuntimeContext& context, WindowId window_id, std::optional<WebviewId> webview_id,
    std::shared_ptr<SharedWindowId> shared_window_id, PendingWindow pending);

// Builds a web view into `window` on the main thread: as its content or as a child.
[[nodiscard]] RuntimeResult<WebviewWrapper> create_webview_on_main_thread(
    RuntimeContext& context, WindowWrapper& window, WebviewId webview_id,
    std::shared_ptr<SharedWindowId> shared_window_id, PendingWebview pending, WebviewKind kind);

// The auto-resize fractions of `bounds` within a content area of `content` logical size.
[[nodiscard]] WebviewBounds auto_resize_bounds(const Rect& bounds, LogicalSize content,
                                               double scale_factor);

}  // namespace arvel::runtime
