/*
 * Turns tray clicks and menu choices into window actions and page events. Menu ids are looked up
 * in one table, whose entry says what to emit and whether the window is shown first.
 */
#include "tray/tray_handlers.hpp"

#include <array>
#include <utility>

#include "tray/main_window.hpp"

namespace velmoria {
namespace {

// Menu item id to the event the page gets, with its JSON payload.
struct TrayEvent {
  std::string_view item_id;
  std::string_view event;
  // Already JSON, so a string carries its own quotes: "\"Focus\"" is sent, not "Focus".
  std::string_view payload;
  bool show_window;
};

constexpr std::array<TrayEvent, 9> TRAY_EVENTS = {{
    {"toggle", "tray-toggle", "null", true},
    {"settings", "navigate", "\"/settings\"", true},
    {"discomfort", "discomfort-stop", "null", false},
    {"override_focus", "override-context", "\"Focus\"", false},
    {"override_relax", "override-context", "\"Relax\"", false},
    {"override_creative", "override-context", "\"Creative\"", false},
    {"override_sleep", "override-context", "\"Sleep\"", false},
    {"override_meeting", "override-context", "\"Meeting\"", false},
    {"override_off", "override-context", "\"Off\"", false},
}};

}  // namespace

void on_tray_icon_event(Application& app, const TrayIconEvent& event) {
  // A click is reported on press and on release; acting on both would toggle the window twice.
  if (event.kind != TrayIconEventKind::Click || event.button != MouseButton::Left ||
      event.button_state != MouseButtonState::Up) {
    return;
  }
  auto window = main_window(app);
  if (!window) return;
  auto visible = window->is_visible();
  // A failed visibility query falls through and shows the window.
  if (visible && *visible) {
    (void)window->hide();
    return;
  }
  show_and_focus(*window);
}

void on_tray_menu_event(Application& app, std::string_view item_id) {
  // Handled before any window lookup, so quitting works without a main window.
  if (item_id == "quit") {
    app.exit(0);
    return;
  }
  for (const TrayEvent& entry : TRAY_EVENTS) {
    if (entry.item_id != item_id) continue;
    auto window = main_window(app);
    if (!window) return;
    if (entry.show_window) show_and_focus(*window);
    (void)app.emit_to(window->label(), entry.event, entry.payload);
    return;
  }
}

}  // namespace velmoria
