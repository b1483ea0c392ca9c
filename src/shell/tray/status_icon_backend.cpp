/*
 * Puts an icon in the XEmbed tray and turns GTK's C signals into TrayIconEvent calls and a menu
 * popup. One heap-allocated handlers struct is the user data of all three signal connections and
 * is deleted with the last of them. Exceptions derived from std::exception are logged here rather
 * than passed into GTK.
 */
#include "shell/tray/status_icon_backend.hpp"

#include <exception>
#include <string>

#include "core/log.hpp"

namespace velmoria {
namespace {

// GtkStatusIcon is deprecated in GTK 3 but is the only XEmbed tray it offers.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

struct StatusIconHandlers {
  // Borrowed: the icon must go before the menu does, the order that ~TrayIconState keeps.
  GtkMenu* menu = nullptr;
  std::function<void(const TrayIconEvent&)> on_event;
};

MouseButton button_of(guint button) {
  if (button == 2) return MouseButton::Middle;
  if (button == 3) return MouseButton::Right;
  return MouseButton::Left;
}

// Serves press and release alike. GDK sends a double click's 2BUTTON_PRESS after the second
// ordinary press, so it is reported in addition to that Click, with button state Down.
gboolean on_button(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
  const auto* handlers = static_cast<StatusIconHandlers*>(data);
  TrayIconEvent report;
  report.kind =
      event->type == GDK_2BUTTON_PRESS ? TrayIconEventKind::DoubleClick : TrayIconEventKind::Click;
  report.button = button_of(event->button);
  report.button_state =
      event->type == GDK_BUTTON_RELEASE ? MouseButtonState::Up : MouseButtonState::Down;
  report.x = event->x_root;
  report.y = event->y_root;
  try {
    handlers->on_event(report);
  } catch (const std::exception& error) {
    log_error("shell::tray", std::string("icon handler failed: ") + error.what());
  }
  // FALSE leaves the event unhandled, so GTK goes on to emit "popup-menu" for a right click; TRUE
  // would keep the menu shut.
  return FALSE;
}

void on_popup_menu(GtkStatusIcon*, guint, guint, gpointer data) {
  const auto* handlers = static_cast<StatusIconHandlers*>(data);
  // The null event makes GTK use the event being processed for position and grab.
  gtk_menu_popup_at_pointer(handlers->menu, nullptr);
}

void free_handlers(gpointer data, GClosure*) {
  delete static_cast<StatusIconHandlers*>(data);
}

}  // namespace

GObjectPtr<GObject> show_status_icon(GdkPixbuf* icon, const std::string& tooltip, GtkMenu* menu,
                                     std::function<void(const TrayIconEvent&)> on_event) {
  GtkStatusIcon* status_icon = gtk_status_icon_new_from_pixbuf(icon);
  gtk_status_icon_set_tooltip_text(status_icon, tooltip.c_str());
  gtk_status_icon_set_title(status_icon, tooltip.c_str());
  auto* handlers = new StatusIconHandlers{menu, std::move(on_event)};
  g_signal_connect(status_icon, "button-press-event", G_CALLBACK(on_button), handlers);
  g_signal_connect(status_icon, "button-release-event", G_CALLBACK(on_button), handlers);
  // The last connection owns the handlers and frees them with the icon.
  g_signal_connect_data(status_icon, "popup-menu", G_CALLBACK(on_popup_menu), handlers,
                        free_handlers, GConnectFlags{});
  gtk_status_icon_set_visible(status_icon, TRUE);
  return GObjectPtr<GObject>(G_OBJECT(status_icon));
}

G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace velmoria
