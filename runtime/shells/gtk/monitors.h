#pragma once

#include <gdk/gdk.h>

#include <optional>
#include <vector>

#include "runtime/platform/types.h"

// Monitors as GDK reports them, in physical pixels (GDK's application pixels x scale factor).
namespace arvel::runtime::gtk {

[[nodiscard]] platform::Monitor monitor_from_gdk(GdkMonitor* monitor);
[[nodiscard]] std::vector<platform::Monitor> available_monitors();
// The primary monitor, or the first one when the display names none.
[[nodiscard]] std::optional<platform::Monitor> primary_monitor();
// The monitor holding most of `window`, or the primary one when it is not realised.
[[nodiscard]] std::optional<platform::Monitor> monitor_of_window(GdkWindow* window);

}  // namespace arvel::runtime::gtk
