#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <string>

namespace velmoria {

// An application indicator (status-notifier item) with the menu, its icon taken by name from
// `icon_dir`, through libayatana-appindicator3 or libappindicator3 loaded at run time. Null
// when neither library loads. The indicator registers with a status-notifier watcher when one
// runs and waits for one otherwise.
GObject* show_app_indicator(const std::string& id, const std::filesystem::path& icon_dir,
                            const std::string& icon_name, const std::string& title, GtkMenu* menu);

}  // namespace velmoria
