#pragma once

#include <gtk/gtk.h>

#include "runtime/dpi.h"

namespace arvel::runtime::gtk {

// Where a web view sits in a window's content area: filling it, or at logical bounds. Kept on the
// web view's widget, so it travels with the widget from one window to another.
struct ChildPlacement {
  bool fill = true;
  LogicalPosition position;
  LogicalSize size;

  // The placement attached to `widget`, or null.
  [[nodiscard]] static ChildPlacement* of(GtkWidget* widget) {
    return static_cast<ChildPlacement*>(g_object_get_data(G_OBJECT(widget), k_key));
  }
  // Attaches a placement that lives as long as the widget; returns it.
  static ChildPlacement* attach(GtkWidget* widget, const ChildPlacement& placement) {
    auto* copy = new ChildPlacement(placement);
    g_object_set_data_full(G_OBJECT(widget), k_key, copy,
                           [](gpointer p) { delete static_cast<ChildPlacement*>(p); });
    return copy;
  }

  static constexpr const char* k_key = "arvel-child-placement";
};

}  // namespace arvel::runtime::gtk
