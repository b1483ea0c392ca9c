#include "shell/tray/tray_icon.hpp"

#include <gtk/gtk.h>

#include <filesystem>
#include <vector>

#include "shell/application.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/tray/app_indicator_backend.hpp"
#include "shell/tray/gtk_menu.hpp"
#include "shell/tray/status_icon_backend.hpp"

namespace velmoria {
namespace {

// One icon with everything its callbacks reach. Icons stay until the process ends, so nothing
// of this is ever freed.
struct TrayIconState {
  Application app;
  TrayIconSpec spec;
  GtkMenu* menu = nullptr;
  GObject* backend = nullptr;
};

std::vector<TrayIconState*>& tray_icons() {
  static auto* icons = new std::vector<TrayIconState*>();
  return *icons;
}

Result<GdkPixbuf*> icon_pixbuf(const WindowIcon& icon) {
  if (icon.width <= 0 || icon.height <= 0 ||
      icon.rgba.size() != static_cast<std::size_t>(icon.width) * icon.height * 4) {
    return failure("invalid tray icon: " + std::to_string(icon.rgba.size()) + " bytes for " +
                   std::to_string(icon.width) + " x " + std::to_string(icon.height) + " pixels");
  }
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                icon.height, icon.width * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

// Indicator hosts load icons by name from a directory, so the pixels go to a PNG file in the
// user's runtime directory.
Result<std::filesystem::path> write_icon_file(GdkPixbuf* pixbuf, const std::string& identifier,
                                              const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(g_get_user_runtime_dir()) / identifier;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) return failure("cannot create " + dir.string() + ": " + error.message());
  const std::filesystem::path file = dir / (name + ".png");
  GError* save_error = nullptr;
  if (!gdk_pixbuf_save(pixbuf, file.c_str(), "png", &save_error, nullptr)) {
    std::string message = save_error ? save_error->message : "unknown error";
    g_clear_error(&save_error);
    return failure("cannot write " + file.string() + ": " + message);
  }
  return dir;
}

}  // namespace

Result<void> build_tray_icon(Application& app, TrayIconSpec spec) {
  auto pixbuf = icon_pixbuf(spec.icon);
  if (!pixbuf) return failure(pixbuf.error());
  GObjectPtr<GdkPixbuf> icon(*pixbuf);

  auto* state = new TrayIconState{app, std::move(spec), nullptr, nullptr};
  state->menu = build_gtk_menu(state->spec.menu, [state](const std::string& id) {
    if (state->spec.on_menu_event) state->spec.on_menu_event(state->app, id);
  });

  const std::string identifier = app.context().config.identifier;
  const std::string icon_name = "tray-icon-" + std::to_string(tray_icons().size());
  auto icon_dir = write_icon_file(icon.get(), identifier, icon_name);
  if (icon_dir) {
    state->backend = show_app_indicator(identifier + "-tray-" + std::to_string(tray_icons().size()),
                                        *icon_dir, icon_name, state->spec.tooltip, state->menu);
  }
  if (state->backend == nullptr) {
    state->backend = show_status_icon(icon.get(), state->spec.tooltip, state->menu,
                                      [state](const TrayIconEvent& event) {
                                        if (state->spec.on_icon_event) {
                                          state->spec.on_icon_event(state->app, event);
                                        }
                                      });
  }
  tray_icons().push_back(state);
  return {};
}

}  // namespace velmoria
