/*
 * Turns raw RGBA bytes into a GdkPixbuf, or fails when they do not fill the stated size.
 */
#include "shell/icon_pixbuf.hpp"

#include <string>

namespace velmoria {

Result<GObjectPtr<GdkPixbuf>> icon_pixbuf(const WindowIcon& icon) {
  // A 2 x 2 icon needs 16 bytes; widening before multiplying avoids int overflow.
  if (icon.width <= 0 || icon.height <= 0 ||
      icon.rgba.size() != static_cast<std::size_t>(icon.width) * icon.height * 4) {
    return failure("invalid icon: " + std::to_string(icon.rgba.size()) + " bytes for " +
                   std::to_string(icon.width) + " x " + std::to_string(icon.height) + " pixels");
  }
  // Copied, so the pixbuf does not depend on the icon.
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8,
                                                         icon.width, icon.height, icon.width * 4));
  g_bytes_unref(bytes);
  return pixbuf;
}

}  // namespace velmoria
