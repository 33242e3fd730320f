#pragma once

#include <gtk/gtk.h>

#include "runtime/platform/menu.h"

namespace arvel::runtime::gtk {

// Shows an about dialog with `about`'s name, version, authors, comments, copyright, license,
// website and icon, over `parent` (may be null). The dialog goes when the user closes it; it is
// returned for those who want to look at it. Main thread only.
GtkAboutDialog* show_about_dialog(const platform::AboutMetadata& about, GtkWindow* parent);

}  // namespace arvel::runtime::gtk
