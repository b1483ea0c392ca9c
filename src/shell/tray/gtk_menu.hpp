#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "shell/gobject_ptr.hpp"
#include "shell/tray/menu.hpp"

namespace velmoria {

// A GTK menu of the entries, shown; each item's activation calls `on_item` with its id on the
// main thread.
GObjectPtr<GtkMenu> build_gtk_menu(const Menu& menu,
                                   std::function<void(const std::string&)> on_item);

}  // namespace velmoria
