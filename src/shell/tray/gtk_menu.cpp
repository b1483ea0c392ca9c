/*
 * Turns a menu description into GTK widgets, descending into submenus, and calls one shared
 * handler with the id of the chosen item. Each clickable item's signal connection owns a record
 * holding the id and a share of the handler, so the handler lives as long as an item can call it.
 */
#include "shell/tray/gtk_menu.hpp"

#include <exception>
#include <memory>

#include "core/log.hpp"

namespace velmoria {
namespace {

struct ItemActivation {
  std::string id;
  std::shared_ptr<std::function<void(const std::string&)>> on_item;
};

void on_activate(GtkMenuItem*, gpointer data) {
  const auto* activation = static_cast<ItemActivation*>(data);
  // GTK calls this from C code, so an exception is logged here and must not leave the function.
  try {
    (*activation->on_item)(activation->id);
  } catch (const std::exception& error) {
    log_error("shell::tray", std::string("menu handler failed: ") + error.what());
  }
}

// GLib runs this when the signal connection goes away, for instance with its item; nothing else
// may delete the record.
void free_activation(gpointer data, GClosure*) {
  delete static_cast<ItemActivation*>(data);
}

void append_entries(GtkMenuShell* shell, const std::vector<MenuEntry>& entries,
                    const std::shared_ptr<std::function<void(const std::string&)>>& on_item) {
  for (const MenuEntry& entry : entries) {
    GtkWidget* widget = nullptr;
    switch (entry.kind) {
      case MenuEntry::Kind::Separator:
        widget = gtk_separator_menu_item_new();
        break;
      case MenuEntry::Kind::Item:
        widget = gtk_menu_item_new_with_label(entry.text.c_str());
        g_signal_connect_data(widget, "activate", G_CALLBACK(on_activate),
                              new ItemActivation{entry.id, on_item}, free_activation,
                              GConnectFlags{});
        break;
      case MenuEntry::Kind::Submenu: {
        widget = gtk_menu_item_new_with_label(entry.text.c_str());
        GtkWidget* child = gtk_menu_new();
        append_entries(GTK_MENU_SHELL(child), entry.entries, on_item);
        // The item takes over the child menu's floating reference, so it is not released here.
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), child);
        break;
      }
    }
    gtk_menu_shell_append(shell, widget);
  }
}

}  // namespace

GObjectPtr<GtkMenu> build_gtk_menu(const Menu& menu,
                                   std::function<void(const std::string&)> on_item) {
  GObjectPtr<GtkMenu> built(GTK_MENU(gtk_menu_new()));
  append_entries(GTK_MENU_SHELL(built.get()), menu.entries,
                 std::make_shared<std::function<void(const std::string&)>>(std::move(on_item)));
  // GTK 3 widgets start hidden; without this the menu would open with no visible entries.
  gtk_widget_show_all(GTK_WIDGET(built.get()));
  return built;
}

}  // namespace velmoria
