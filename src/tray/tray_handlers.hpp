#pragma once

#include <string_view>

#include "shell/application.hpp"
#include "shell/tray/tray_icon.hpp"

namespace velmoria {

// A left button's release on the icon toggles the main window; every other report is ignored.
void on_tray_icon_event(Application& app, const TrayIconEvent& event);

// A chosen menu item: quit, window actions and the events the page answers. Failures of the
// window actions and of the emits are dropped.
void on_tray_menu_event(Application& app, std::string_view item_id);

}  // namespace velmoria
