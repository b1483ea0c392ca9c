// Preloaded into one tray test: holds back the indicator library's first lookup of the session
// bus by half a second, so the library learns of the watcher before it has its connection, the
// order in which such an indicator never registers by itself.
#include <dlfcn.h>
#include <gio/gio.h>

#include <cstring>

namespace {

using BusGet = void (*)(GBusType, GCancellable*, GAsyncReadyCallback, gpointer);

struct HeldLookup {
  GBusType bus_type;
  GAsyncReadyCallback callback;
  gpointer user_data;
};

BusGet real_bus_get() {
  static const auto real = reinterpret_cast<BusGet>(dlsym(RTLD_NEXT, "g_bus_get"));
  return real;
}

bool from_indicator_library(GAsyncReadyCallback callback) {
  Dl_info info{};
  return dladdr(reinterpret_cast<void*>(callback), &info) != 0 && info.dli_fname != nullptr &&
         std::strstr(info.dli_fname, "appindicator") != nullptr;
}

gboolean release(gpointer data) {
  auto* held = static_cast<HeldLookup*>(data);
  real_bus_get()(held->bus_type, nullptr, held->callback, held->user_data);
  delete held;
  return G_SOURCE_REMOVE;
}

}  // namespace

extern "C" void g_bus_get(GBusType bus_type, GCancellable* cancellable,
                          GAsyncReadyCallback callback, gpointer user_data) {
  static bool held_one = false;
  if (!held_one && from_indicator_library(callback)) {
    held_one = true;
    g_timeout_add(500, release, new HeldLookup{bus_type, callback, user_data});
    return;
  }
  real_bus_get()(bus_type, cancellable, callback, user_data);
}
