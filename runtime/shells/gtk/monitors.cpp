/*
 * Converts GDK monitors into platform::Monitor values in physical pixels by multiplying GDK's
 * geometry and work area by the monitor's integer scale factor. All the lookups go through
 * monitor_from_gdk. With no default display they return an empty list or nothing, except
 * monitor_of_window, which then falls back to primary_monitor.
 */
#include "runtime/shells/gtk/monitors.h"

#include <algorithm>

#include "runtime/shells/gtk/g_object_ptr.h"

namespace arvel::runtime::gtk {
namespace {

// A 1920x1080 rectangle at scale 2 becomes 3840x2160 with its position doubled as well; a negative
// width or height is clamped to 0 before the unsigned cast.
PhysicalRect scaled(const GdkRectangle& r, int scale) {
  return {{r.x * scale, r.y * scale},
          {static_cast<std::uint32_t>(std::max(0, r.width * scale)),
           static_cast<std::uint32_t>(std::max(0, r.height * scale))}};
}

}  // namespace

platform::Monitor monitor_from_gdk(GdkMonitor* monitor) {
  // A reported scale below 1 is treated as 1, so sizes never collapse to zero.
  const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  GdkRectangle geometry{};
  gdk_monitor_get_geometry(monitor, &geometry);
  GdkRectangle work_area{};
  gdk_monitor_get_workarea(monitor, &work_area);
  const PhysicalRect bounds = scaled(geometry, scale);

  platform::Monitor result;
  // Without a model string the name keeps its default value.
  if (const char* model = gdk_monitor_get_model(monitor)) result.name = model;
  result.size = bounds.size;
  result.position = bounds.position;
  result.work_area = scaled(work_area, scale);
  result.scale_factor = static_cast<double>(scale);
  return result;
}

std::vector<platform::Monitor> available_monitors() {
  std::vector<platform::Monitor> monitors;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return monitors;
  const int n = gdk_display_get_n_monitors(display);
  for (int i = 0; i < n; ++i) {
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) {
      monitors.push_back(monitor_from_gdk(monitor));
    }
  }
  return monitors;
}

std::optional<platform::Monitor> primary_monitor() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // A display that names no primary monitor falls back to its first one, if it has any.
  if (!monitor && gdk_display_get_n_monitors(display) > 0) {
    monitor = gdk_display_get_monitor(display, 0);
  }
  if (!monitor) return std::nullopt;
  return monitor_from_gdk(monitor);
}

std::optional<platform::Monitor> monitor_of_window(GdkWindow* window) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !window) return primary_monitor();
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, window);
  if (!monitor) return primary_monitor();
  return monitor_from_gdk(monitor);
}

}  // namespace arvel::runtime::gtk
