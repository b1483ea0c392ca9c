/*
 * Lays out the tray menu and hands it to the shell with the handlers that answer it. The item ids
 * are the link between the two: on_tray_menu_event compares them as text, so an id renamed here
 * must be renamed there too.
 */
#include "tray/tray_menu.hpp"

#include "shell/tray/tray_icon.hpp"
#include "tray/tray_handlers.hpp"

namespace velmoria {

// The id "context_label" has no entry in the handler's table, so choosing that line does nothing.
// The tests find items by their label, so a changed text breaks them.
Menu tray_menu() {
  return Menu{{
      menu_item("context_label", "Velmoria — Waiting..."),
      menu_separator(),
      menu_item("toggle", "▶ Play/Pause"),
      submenu("Override Context",
              {
                  menu_item("override_focus", "🧠 Focus (Beta 15 Hz)"),
                  menu_item("override_relax", "🌊 Relax (Alpha 10 Hz)"),
                  menu_item("override_creative", "🎨 Creative (Theta 6 Hz)"),
                  menu_item("override_sleep", "🌙 Sleep (Delta 2 Hz)"),
                  menu_item("override_meeting", "🔇 Meeting-safe (Pause)"),
                  menu_item("override_off", "⏹ Turn Off"),
              }),
      menu_separator(),
      menu_item("discomfort", "⚠️ I feel unwell — Stop now"),
      menu_separator(),
      menu_item("settings", "⚙ Settings..."),
      menu_separator(),
      menu_item("quit", "Quit Velmoria"),
  }};
}

Result<void> create_tray(Application& app) {
  Menu menu = tray_menu();
  return build_tray_icon(app,
                         TrayIconSpec{app.context().default_window_icon, std::string(TRAY_TOOLTIP),
                                      std::move(menu), on_tray_icon_event, on_tray_menu_event});
}

}  // namespace velmoria
