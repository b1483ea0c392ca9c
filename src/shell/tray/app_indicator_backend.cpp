#include "shell/tray/app_indicator_backend.hpp"

#include <dlfcn.h>

#include <string>

namespace velmoria {

// The few entry points used, declared here by their documented C signatures.
using IndicatorNew = GObject* (*)(const char* id, const char* icon_name, int category);
using IndicatorSetStatus = void (*)(GObject* indicator, int status);
using IndicatorSetMenu = void (*)(GObject* indicator, GtkMenu* menu);
using IndicatorSetText = void (*)(GObject* indicator, const char* text);
using IndicatorSetIconFull = void (*)(GObject* indicator, const char* icon_name,
                                      const char* description);

struct IndicatorLibrary {
  IndicatorNew create = nullptr;
  IndicatorSetStatus set_status = nullptr;
  IndicatorSetMenu set_menu = nullptr;
  IndicatorSetText set_icon_theme_path = nullptr;
  IndicatorSetIconFull set_icon_full = nullptr;
  IndicatorSetText set_title = nullptr;
};

namespace {

constexpr int CATEGORY_APPLICATION_STATUS = 0;
constexpr int STATUS_ACTIVE = 1;
constexpr guint REGISTRATION_CHECK_SECONDS = 3;
constexpr int MAX_REBUILDS = 3;
constexpr const char* WATCHER_NAME = "org.kde.StatusNotifierWatcher";

template <typename F>
bool resolve(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
  return function != nullptr;
}

// Loaded once and kept for the process: the indicator lives as long as the run.
const IndicatorLibrary* indicator_library() {
  static const IndicatorLibrary* loaded = []() -> const IndicatorLibrary* {
    for (const char* name : {"libayatana-appindicator3.so.1", "libappindicator3.so.1"}) {
      void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (library == nullptr) continue;
      IndicatorLibrary functions;
      if (resolve(library, "app_indicator_new", functions.create) &&
          resolve(library, "app_indicator_set_status", functions.set_status) &&
          resolve(library, "app_indicator_set_menu", functions.set_menu) &&
          resolve(library, "app_indicator_set_icon_theme_path", functions.set_icon_theme_path) &&
          resolve(library, "app_indicator_set_icon_full", functions.set_icon_full) &&
          resolve(library, "app_indicator_set_title", functions.set_title)) {
        return new IndicatorLibrary(functions);
      }
      dlclose(library);
    }
    return nullptr;
  }();
  return loaded;
}

bool watcher_on_bus(GDBusConnection* bus) {
  if (bus == nullptr) return false;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", WATCHER_NAME), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000,
      nullptr, nullptr);
  if (reply == nullptr) return false;
  gboolean has_owner = FALSE;
  g_variant_get(reply, "(b)", &has_owner);
  g_variant_unref(reply);
  return has_owner;
}

bool is_connected(GObject* indicator) {
  gboolean connected = FALSE;
  g_object_get(indicator, "connected", &connected, nullptr);
  return connected;
}

GObjectPtr<GDBusConnection> open_session_bus() {
  GError* error = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  g_clear_error(&error);
  return bus;
}

}  // namespace

std::unique_ptr<AppIndicator> AppIndicator::show(Spec spec) {
  const IndicatorLibrary* library = indicator_library();
  if (library == nullptr) return nullptr;
  std::unique_ptr<AppIndicator> shown(new AppIndicator(*library, std::move(spec)));
  if (!shown->build()) return nullptr;
  return shown;
}

AppIndicator::AppIndicator(const IndicatorLibrary& library, Spec spec)
    : library_(library),
      spec_(std::move(spec)),
      // Opened first, so the library's own lookup of the bus is likely to finish before its
      // lookup of the watcher.
      session_bus_(open_session_bus()) {}

AppIndicator::~AppIndicator() {
  if (check_source_ != 0) g_source_remove(check_source_);
  indicator_.reset();
  // The reply to the menu click that ended the run may still be queued.
  if (session_bus_) g_dbus_connection_flush_sync(session_bus_.get(), nullptr, nullptr);
}

bool AppIndicator::build() {
  // A stuck indicator stays referenced inside the library, its item still exported under its id,
  // so each rebuild takes an id of its own.
  const std::string id = rebuilds_ == 0 ? spec_.id : spec_.id + "-" + std::to_string(rebuilds_);
  indicator_ = GObjectPtr<GObject>(
      library_.create(id.c_str(), spec_.icon_name.c_str(), CATEGORY_APPLICATION_STATUS));
  if (!indicator_) return false;
  GObject* indicator = indicator_.get();
  library_.set_icon_theme_path(indicator, spec_.icon_dir.c_str());
  library_.set_icon_full(indicator, spec_.icon_name.c_str(), spec_.title.c_str());
  library_.set_title(indicator, spec_.title.c_str());
  library_.set_menu(indicator, spec_.menu);
  library_.set_status(indicator, STATUS_ACTIVE);
  if (session_bus_ && check_source_ == 0) {
    check_source_ = g_timeout_add_seconds(REGISTRATION_CHECK_SECONDS, check_registration, this);
  }
  return true;
}

gboolean AppIndicator::check_registration(gpointer data) {
  auto* self = static_cast<AppIndicator*>(data);
  // Without a watcher now, the library registers by itself once one appears.
  if (is_connected(self->indicator_.get()) || !watcher_on_bus(self->session_bus_.get()) ||
      self->rebuilds_ == MAX_REBUILDS) {
    self->check_source_ = 0;
    return G_SOURCE_REMOVE;
  }
  ++self->rebuilds_;
  if (!self->build()) {
    self->check_source_ = 0;
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace velmoria
