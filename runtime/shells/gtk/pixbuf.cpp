#include "runtime/shells/gtk/pixbuf.h"

namespace arvel::runtime::gtk {

GObjectPtr<GdkPixbuf> pixbuf_from_image(const platform::RgbaImage& image) {
  if (image.width == 0 || image.height == 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return {};
  }
  // The pixbuf keeps the bytes alive; they are a copy, so the image may go.
  GBytesPtr bytes(g_bytes_new(image.rgba.data(), image.rgba.size()));
  return GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
      bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
      static_cast<int>(image.height), static_cast<int>(image.width) * 4));
}

}  // namespace arvel::runtime::gtk
