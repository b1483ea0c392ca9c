#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "shell/gobject_ptr.hpp"
#include "shell/tray/tray_icon.hpp"

namespace velmoria {

// A GTK status icon (XEmbed system tray) for desktops without an indicator library: the menu
// opens on the context-menu request, and every button press, release and double click is
// reported through `on_event`.
GObjectPtr<GObject> show_status_icon(GdkPixbuf* icon, const std::string& tooltip, GtkMenu* menu,
                                     std::function<void(const TrayIconEvent&)> on_event);

}  // namespace velmoria
