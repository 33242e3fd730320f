#include "runtime/shells/gtk/x11_window.h"

#include <gdk/gdkx.h>

namespace arvel::runtime::gtk::x11 {

std::uint64_t window_id(GdkWindow* window) {
  if (!window || !GDK_IS_X11_WINDOW(window)) return 0;
  return GDK_WINDOW_XID(window);
}

void set_theme_variant(GdkWindow* window, const char* variant) {
  if (window && GDK_IS_X11_WINDOW(window))
    gdk_x11_window_set_theme_variant(window, const_cast<char*>(variant));
}

}  // namespace arvel::runtime::gtk::x11
