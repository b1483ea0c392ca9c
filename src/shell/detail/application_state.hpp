#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/application.hpp"
#include "shell/detail/window_state.hpp"
#include "shell/gobject_ptr.hpp"

namespace velmoria {

// A page's registration for one event, made through plugin:event|listen.
struct EventListener {
  std::uint64_t id = 0;
  std::string event;
  std::string window_label;
  std::int64_t handler = 0;  // the bridge's handler reference in that page
};

struct TrayIconState;

struct ApplicationState {
  AppContext context;
  std::vector<Plugin> plugins;  // the core modules, then the registered plug-ins in order
  SetupRoutine setup;
  InvokeHandler invoke_handler;
  std::shared_ptr<InstanceClaim> instance_claim;
  std::function<void(Application&)> on_activate;
  std::optional<RgbColor> background_color;
  bool hardware_acceleration = false;
  StateRegistry states;
  std::vector<std::shared_ptr<WindowState>> windows;
  std::vector<EventListener> listeners;
  std::vector<std::shared_ptr<TrayIconState>> tray_icons;
  std::uint64_t next_listener_id = 1;
  GObjectPtr<WebKitWebContext> web_context;
  // Known only to the bridge script of our own top-level pages.
  std::string bridge_token;
  std::function<void(Application&, RunEvent)> on_event;
  bool running = false;
  int exit_status = 0;
};

}  // namespace velmoria
