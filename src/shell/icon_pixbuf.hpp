#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "core/result.hpp"
#include "shell/app_context.hpp"
#include "shell/gobject_ptr.hpp"

namespace velmoria {

// The icon's pixels as a pixbuf; fails when their number does not fit the size.
Result<GObjectPtr<GdkPixbuf>> icon_pixbuf(const WindowIcon& icon);

}  // namespace velmoria
