#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "shell/tray/menu.hpp"

namespace velmoria {

// A GTK menu of the entries, shown and floating-ref sunk (the caller owns one reference); each
// item's activation calls `on_item` with its id on the main thread.
GtkMenu* build_gtk_menu(const Menu& menu, std::function<void(const std::string&)> on_item);

}  // namespace velmoria
