#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/application.hpp"
#include "shell/gobject_ptr.hpp"

namespace velmoria {

// A page's registration for one event, made through plugin:event|listen.
struct EventListener {
  std::uint64_t id = 0;
  std::string event;
  std::string window_label;
  std::int64_t handler = 0;  // the bridge's handler reference in that page
};

struct WindowState {
  WindowConfig config;
  std::weak_ptr<ApplicationState> app;
  // Owned by GTK; both null once the window is destroyed.
  GtkWidget* window = nullptr;
  WebKitWebView* web_view = nullptr;
  std::vector<std::function<void(WindowEvent&)>> handlers;
  int last_x = 0, last_y = 0, last_width = 0, last_height = 0;
  // When its web process died lately, oldest first; only the last minute is kept.
  std::deque<std::chrono::steady_clock::time_point> web_process_ends;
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

// The window's GTK side: creates it with its web view, or destroys what is left of it.
void create_window(const std::shared_ptr<ApplicationState>& app, const WindowConfig& config);
void destroy_window(WindowState& window);

// How a new window and its web view draw; set before the first load.
void prepare_drawing(const ApplicationState& app, GtkWidget* window, WebKitWebView* web_view);

// Delivers an event to the window's handlers in order.
void dispatch_window_event(WindowState& window, WindowEvent& event);

// A web context whose website data and caches lie below the application's data directory.
GObjectPtr<WebKitWebContext> web_context_in(const std::filesystem::path& data_dir);

// Serves the asset table over ASSET_SCHEME in the application's web context.
void register_asset_scheme(const std::shared_ptr<ApplicationState>& app);

// The window's web process died: its start page is loaded again, unless the process died too
// often lately, which ends the run with status 1. An end on request is left alone.
void on_web_process_ended(WindowState& window, WebKitWebProcessTerminationReason reason);

// Drops the event listeners that the window's page registered.
void forget_page_listeners(ApplicationState& app, const std::string& window_label);

// Connects the script bridge to a new web view's content manager.
void attach_bridge(const std::shared_ptr<WindowState>& window, WebKitUserContentManager* manager);

// Hands one call to a plug-in or the application's handler, after the checks.
void dispatch_invoke(const std::shared_ptr<ApplicationState>& app, InvokeMessage message);

// Runs a script in a page, ignoring its result.
void run_page_script(WebKitWebView* web_view, const std::string& script);

}  // namespace velmoria
