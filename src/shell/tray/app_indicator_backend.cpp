#include "shell/tray/app_indicator_backend.hpp"

#include <dlfcn.h>

namespace velmoria {
namespace {

// The few entry points used, declared here by their documented C signatures.
using IndicatorNew = GObject* (*)(const char* id, const char* icon_name, int category);
using IndicatorSetStatus = void (*)(GObject* indicator, int status);
using IndicatorSetMenu = void (*)(GObject* indicator, GtkMenu* menu);
using IndicatorSetText = void (*)(GObject* indicator, const char* text);
using IndicatorSetIconFull = void (*)(GObject* indicator, const char* icon_name,
                                      const char* description);

constexpr int CATEGORY_APPLICATION_STATUS = 0;
constexpr int STATUS_ACTIVE = 1;

struct IndicatorLibrary {
  IndicatorNew create = nullptr;
  IndicatorSetStatus set_status = nullptr;
  IndicatorSetMenu set_menu = nullptr;
  IndicatorSetText set_icon_theme_path = nullptr;
  IndicatorSetIconFull set_icon_full = nullptr;
  IndicatorSetText set_title = nullptr;
};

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

}  // namespace

GObject* show_app_indicator(const std::string& id, const std::filesystem::path& icon_dir,
                            const std::string& icon_name, const std::string& title, GtkMenu* menu) {
  const IndicatorLibrary* library = indicator_library();
  if (library == nullptr) return nullptr;
  GObject* indicator = library->create(id.c_str(), icon_name.c_str(), CATEGORY_APPLICATION_STATUS);
  if (indicator == nullptr) return nullptr;
  library->set_icon_theme_path(indicator, icon_dir.c_str());
  library->set_icon_full(indicator, icon_name.c_str(), title.c_str());
  library->set_title(indicator, title.c_str());
  library->set_menu(indicator, menu);
  library->set_status(indicator, STATUS_ACTIVE);
  return indicator;
}

}  // namespace velmoria
