#include "shell/tray/tray_icon.hpp"

#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/errno_text.hpp"
#include "shell/application.hpp"
#include "shell/detail/application_state.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/icon_pixbuf.hpp"
#include "shell/tray/app_indicator_backend.hpp"
#include "shell/tray/gtk_menu.hpp"
#include "shell/tray/status_icon_backend.hpp"

namespace velmoria {
namespace {

// Numbers the icons of the process, so no two indicators share an id or an icon file.
unsigned next_icon_number() {
  static unsigned next = 0;
  return next++;
}

// Indicator hosts load icons by name from a directory, so the pixels go to a PNG file in the
// user's runtime directory.
Result<std::filesystem::path> write_icon_file(GdkPixbuf* pixbuf, const std::string& identifier,
                                              const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(g_get_user_runtime_dir()) / identifier;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) return failure("cannot create " + dir.string() + ": " + errno_text(error.value()));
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

// One icon with everything its callbacks reach. The application's state owns it; the callbacks
// hold it and the application weakly, so a late signal after either is gone does nothing.
struct TrayIconState {
  TrayIconState(WeakApplication app, TrayIconSpec spec)
      : app(std::move(app)), spec(std::move(spec)) {}

  WeakApplication app;
  TrayIconSpec spec;
  GObjectPtr<GtkMenu> menu;
  // One of the two, the indicator where a library loads.
  std::unique_ptr<AppIndicator> indicator;
  GObjectPtr<GObject> status_icon;

  ~TrayIconState() {
    indicator.reset();
    status_icon.reset();
    if (menu) gtk_widget_destroy(GTK_WIDGET(menu.get()));
  }
};

namespace {

// Runs `handler` with the icon and its application, when both still exist.
template <typename Handler>
void with_icon(const std::weak_ptr<TrayIconState>& weak, Handler handler) {
  const auto icon = weak.lock();
  if (!icon) return;
  auto app = icon->app.lock();
  if (!app) return;
  handler(*icon, *app);
}

}  // namespace

Result<void> build_tray_icon(Application& app, TrayIconSpec spec) {
  const GObjectPtr<GdkPixbuf> icon = TRY(icon_pixbuf(spec.icon));

  auto state = std::make_shared<TrayIconState>(WeakApplication(app), std::move(spec));
  const std::weak_ptr<TrayIconState> weak = state;
  state->menu = build_gtk_menu(state->spec.menu, [weak](const std::string& id) {
    with_icon(weak, [&id](TrayIconState& icon, Application& app) {
      if (icon.spec.on_menu_event) icon.spec.on_menu_event(app, id);
    });
  });

  const std::string identifier = app.context().config.identifier;
  const std::string number = std::to_string(next_icon_number());
  const std::string icon_name = "tray-icon-" + number;
  auto icon_dir = write_icon_file(icon.get(), identifier, icon_name);
  if (icon_dir) {
    state->indicator = AppIndicator::show({.id = identifier + "-tray-" + number,
                                           .icon_dir = *icon_dir,
                                           .icon_name = icon_name,
                                           .title = state->spec.tooltip,
                                           .menu = state->menu.get()});
  }
  if (!state->indicator) {
    state->status_icon = show_status_icon(
        icon.get(), state->spec.tooltip, state->menu.get(), [weak](const TrayIconEvent& event) {
          with_icon(weak, [&event](TrayIconState& icon, Application& app) {
            if (icon.spec.on_icon_event) icon.spec.on_icon_event(app, event);
          });
        });
  }
  app.shared_state()->tray_icons.push_back(std::move(state));
  return {};
}

}  // namespace velmoria
