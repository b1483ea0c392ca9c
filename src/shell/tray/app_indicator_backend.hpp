#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <string>

#include "shell/gobject_ptr.hpp"

namespace velmoria {

struct IndicatorLibrary;

// An application indicator (status-notifier item) with the menu, its icon taken by name from
// `icon_dir`, through libayatana-appindicator3 or libappindicator3 loaded at run time. The
// indicator registers with a status-notifier watcher when one runs and waits for one otherwise.
//
// The library looks for the watcher and opens the session bus at the same time; when the watcher
// is found first (which a loaded machine makes likely enough), it never registers. So a while
// after each build the indicator is checked: still not connected while a watcher is on the bus,
// it is built anew, a few times at most.
class AppIndicator {
 public:
  struct Spec {
    std::string id;
    std::filesystem::path icon_dir;
    std::string icon_name;
    std::string title;
    GtkMenu* menu = nullptr;
  };

  // Null when neither library loads.
  static std::unique_ptr<AppIndicator> show(Spec spec);
  ~AppIndicator();
  AppIndicator(const AppIndicator&) = delete;
  AppIndicator& operator=(const AppIndicator&) = delete;

 private:
  AppIndicator(const IndicatorLibrary& library, Spec spec);
  bool build();
  static gboolean check_registration(gpointer data);

  const IndicatorLibrary& library_;
  Spec spec_;
  GObjectPtr<GDBusConnection> session_bus_;
  GObjectPtr<GObject> indicator_;
  int rebuilds_ = 0;
  guint check_source_ = 0;
};

}  // namespace velmoria
