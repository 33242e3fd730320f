#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "runtime/platform/types.h"
#include "runtime/shells/gtk/g_object_ptr.h"

namespace arvel::runtime::gtk {

// A pixbuf holding a copy of `image`'s pixels; null when the image is empty or its pixel buffer
// does not match its width and height.
[[nodiscard]] GObjectPtr<GdkPixbuf> pixbuf_from_image(const platform::RgbaImage& image);

}  // namespace arvel::runtime::gtk
