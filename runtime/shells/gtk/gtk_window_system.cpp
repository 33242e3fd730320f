/*
 * Implements the platform window system over GTK's default display: it creates windows and hands
 * each one to the menu presenter, and it reads the monitors and the pointer position, all on the
 * main thread.
 */
#include "runtime/shells/gtk/gtk_window_system.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "runtime/shells/gtk/gtk_native_window.h"
#include "runtime/shells/gtk/main_thread.h"
#include "runtime/shells/gtk/monitors.h"

namespace arvel::runtime::gtk {

std::expected<std::shared_ptr<platform::NativeWindow>, RuntimeError> GtkWindowSystem::create_window(
    const platform::WindowAttributes& attributes) {
  assert_main_thread("GtkWindowSystem::create_window");
  auto window = GtkNativeWindow::create(m_events, attributes);
  if (!window) return std::unexpected(RuntimeError(RuntimeError::Kind::CreateWindow));
  // Only windows that were created reach the menu presenter; a failed creation returns before this
  // line.
  m_menus->add_window(window);
  return window;
}

std::optional<platform::Monitor> GtkWindowSystem::primary_monitor() {
  assert_main_thread("GtkWindowSystem::primary_monitor");
  return gtk::primary_monitor();
}

std::vector<platform::Monitor> GtkWindowSystem::available_monitors() {
  assert_main_thread("GtkWindowSystem::available_monitors");
  return gtk::available_monitors();
}

std::expected<PhysicalPosition<double>, RuntimeError> GtkWindowSystem::cursor_position() {
  assert_main_thread("GtkWindowSystem::cursor_position");
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  // A missing display, seat or pointer device ends here with an error.
  if (!pointer) return std::unexpected(RuntimeError(RuntimeError::Kind::FailedToGetCursorPosition));
  double x = 0;
  double y = 0;
  gdk_device_get_position_double(pointer, nullptr, &x, &y);
  GdkMonitor* monitor =
      gdk_display_get_monitor_at_point(display, static_cast<int>(x), static_cast<int>(y));
  // The scale is at least 1, and it falls back to 1 when no monitor is found at the point. For
  // example, a pointer at (100, 50) on a scale-2 monitor gives (200, 100).
  const double scale = monitor ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1.0;
  return PhysicalPosition<double>{x * scale, y * scale};
}

}  // namespace arvel::runtime::gtk
