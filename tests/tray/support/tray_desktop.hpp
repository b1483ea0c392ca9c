#pragma once

#include <string>

#include "status_notifier_watcher.hpp"
#include "support/dbus_session.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/xvfb.hpp"

namespace velmoria::testing {

// A desktop for the program, in this process or as its child: an X server, a private session bus
// with a tray host, and a runtime directory of its own, which the environment names while it
// lives; no accessibility bus. A sound device, where one is needed, comes on its own.
class TrayDesktop {
 public:
  const std::string& bus_address() const { return bus_.address(); }
  StatusNotifierWatcher& watcher() { return watcher_; }

 private:
  Xvfb xvfb_;
  DbusSession bus_;
  StatusNotifierWatcher watcher_{bus_.address()};
  TempDir runtime_;
  ScopedEnv display_{"DISPLAY", xvfb_.display()};
  ScopedEnv no_accessibility_{"NO_AT_BRIDGE", "1"};
  ScopedEnv runtime_dir_{"XDG_RUNTIME_DIR", runtime_.path().string()};
};

}  // namespace velmoria::testing
