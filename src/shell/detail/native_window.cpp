/*
 * Creates a GTK window around one WebKit view and turns toolkit signals into the shell's window
 * events. create_window fills the shared WindowState, adds it to the application's list, attaches
 * the bridge and the signals, and only then loads the page. The signal handlers reach the state
 * through weak pointers. On destruction the state's widget pointers become null but its entry
 * stays in the list, so code that walks the list must test them.
 */
#include "shell/detail/native_window.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/log.hpp"
#include "shell/asset_protocol.hpp"
#include "shell/detail/application_state.hpp"
#include "shell/detail/bridge.hpp"
#include "shell/detail/events.hpp"
#include "shell/detail/web_process.hpp"
#include "shell/detail/window_drawing.hpp"
#include "shell/detail/window_events.hpp"
#include "shell/icon_pixbuf.hpp"
#include "shell/opener.hpp"

namespace velmoria {

namespace {

constexpr std::string_view LOG_TARGET = "shell::window";

using WeakWindow = std::weak_ptr<WindowState>;

// Each connection owns its own weak pointer, deleted on disconnection. The cast to G_CALLBACK
// drops the type check, so the callback's parameters must match the signal by hand, with the data
// pointer last.
template <typename Callback>
void connect(gpointer instance, const char* signal, Callback callback,
             const std::shared_ptr<WindowState>& window) {
  g_signal_connect_data(
      instance, signal, G_CALLBACK(callback), new WeakWindow(window),
      [](gpointer data, GClosure*) { delete static_cast<WeakWindow*>(data); }, GConnectFlags(0));
}

std::shared_ptr<WindowState> lock(gpointer data) {
  return static_cast<WeakWindow*>(data)->lock();
}

// TRUE stops GTK from destroying the window; FALSE lets the close go on, which leads to
// on_destroy.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  const auto window = lock(data);
  if (!window) return FALSE;
  WindowEvent event(WindowEventKind::CloseRequested);
  dispatch_window_event(*window, event);
  return event.close_prevented() ? TRUE : FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
  const auto window = lock(data);
  // A null window means the destruction was already handled, so a repeated signal sends no second
  // Destroyed event.
  if (!window || window->window == nullptr) return;
  // Cleared before the event goes out, so its handlers and deliver_event already see the window as
  // gone.
  window->window = nullptr;
  window->web_view = nullptr;
  WindowEvent event(WindowEventKind::Destroyed);
  dispatch_window_event(*window, event);
  const auto app = window->app.lock();
  if (!app) return;
  forget_page_listeners(*app, window->config.label);
  // Counted after the Destroyed event, so a window opened by one of its handlers keeps the loop
  // running. The level test below matters because gtk_main_quit needs a running main loop.
  const bool any_left = std::any_of(app->windows.begin(), app->windows.end(),
                                    [](const auto& w) { return w->window != nullptr; });
  // The event loop ends with the last window.
  if (!any_left && app->running && gtk_main_level() > 0) gtk_main_quit();
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  if (const auto window = lock(data)) {
    WindowEvent event(WindowEventKind::Focused);
    dispatch_window_event(*window, event);
  }
  // FALSE lets GTK carry on with its own focus handling.
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  if (const auto window = lock(data)) {
    WindowEvent event(WindowEventKind::Blurred);
    dispatch_window_event(*window, event);
  }
  return FALSE;
}

gboolean on_configure(GtkWidget*, GdkEventConfigure* configure, gpointer data) {
  const auto window = lock(data);
  if (!window) return FALSE;
  // One configure signal reports both position and size, so each is compared with its last value.
  // Moving an 800x600 window from x 10 to 20 sends Moved alone; changing both sends Moved, then
  // Resized. The values are stored first, so a configure signal raised during the dispatch
  // compares against the new ones.
  if (configure->x != window->last_x || configure->y != window->last_y) {
    window->last_x = configure->x;
    window->last_y = configure->y;
    WindowEvent event(WindowEventKind::Moved);
    dispatch_window_event(*window, event);
  }
  if (configure->width != window->last_width || configure->height != window->last_height) {
    window->last_width = configure->width;
    window->last_height = configure->height;
    WindowEvent event(WindowEventKind::Resized);
    dispatch_window_event(*window, event);
  }
  return FALSE;
}

// The web view stays on the application's origin; outside links go to the desktop's opener.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  // Must come before the cast below, since a response decision is not a navigation decision. FALSE
  // leaves it to WebKit's default.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string_view uri = raw == nullptr ? "" : raw;
  // A blob URL carries its origin after the five characters "blob:", so the rest is tested like a
  // normal address.
  const bool own_page = is_asset_url(uri) ||
                        (uri.starts_with("blob:") && is_asset_url(uri.substr(5))) ||
                        uri == "about:blank" || uri == "about:srcdoc";
  // Only navigation inside the view passes. A request for a new window is ignored even for our own
  // pages, so no second view appears.
  if (own_page && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  webkit_policy_decision_ignore(decision);
  // Scripted navigations and redirects do not count as links, so they are blocked and not handed
  // to the desktop. Clicked links of other schemes, such as mailto:, are also blocked here with a
  // warning.
  const bool link =
      type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  if (link && (uri.starts_with("http://") || uri.starts_with("https://"))) {
    if (auto opened = open_external(uri); !opened) log_warn(LOG_TARGET, opened.error());
  } else if (!own_page) {
    log_warn(LOG_TARGET, "blocked a navigation away from the application's pages");
  }
  return TRUE;
}

void on_web_process_terminated(WebKitWebView* web_view, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
  const auto window = lock(data);
  // At the end of the run the view goes on purpose; a replaced view's process is no concern.
  if (window && window->web_view == web_view) on_web_process_ended(*window, reason);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent load_event, gpointer data) {
  // Commit is the moment the new document replaces the old one; earlier, the old page is still
  // there and needs its listeners.
  if (load_event != WEBKIT_LOAD_COMMITTED) return;
  const auto window = lock(data);
  const auto app = window ? window->app.lock() : nullptr;
  // A new document's bridge numbers its handlers afresh: the old page's ids would reach it.
  if (app) forget_page_listeners(*app, window->config.label);
}

void set_icon(GtkWindow* window, const WindowIcon& icon) {
  if (auto pixbuf = icon_pixbuf(icon)) gtk_window_set_icon(window, pixbuf->get());
}

}  // namespace

void create_window(const std::shared_ptr<ApplicationState>& app, const WindowConfig& config) {
  auto state = std::make_shared<WindowState>();
  // The list entry added below keeps this state alive after the function returns; the handlers
  // hold it only weakly.
  state->config = config;
  state->app = app;
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(widget);
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(std::lround(config.width)),
                              static_cast<int>(std::lround(config.height)));
  // An unset side counts as 0, which is no limit: a min_width of 400 alone gives a minimum of
  // 400x0.
  if (config.min_width || config.min_height) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(std::lround(config.min_width.value_or(0.0)));
    hints.min_height = static_cast<int>(std::lround(config.min_height.value_or(0.0)));
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_resizable(window, config.resizable);
  if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  set_icon(window, app->context.default_window_icon);

  const GObjectPtr<WebKitUserContentManager> manager(webkit_user_content_manager_new());
  // Both objects are passed at construction because WebKit does not allow them to be changed
  // later. The view keeps its own reference to the manager, so the local one may go at the end.
  auto* web_view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app->web_context.get(),
                                   "user-content-manager", manager.get(), nullptr));
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(web_view),
                                              config.devtools);
  prepare_drawing(*app, widget, web_view);
  gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(web_view));
  // Set before the bridge is attached, because on_message refuses calls while web_view is null and
  // deliver_event finds windows through the list.
  state->window = widget;
  state->web_view = web_view;
  app->windows.push_back(state);
  attach_bridge(state, manager.get());

  connect(widget, "delete-event", on_delete, state);
  connect(widget, "destroy", on_destroy, state);
  connect(widget, "focus-in-event", on_focus_in, state);
  connect(widget, "focus-out-event", on_focus_out, state);
  connect(widget, "configure-event", on_configure, state);
  connect(web_view, "decide-policy", on_decide_policy, state);
  connect(web_view, "web-process-terminated", on_web_process_terminated, state);
  connect(web_view, "load-changed", on_load_changed, state);

  // Loading comes after the bridge and the signals, so the first document gets the script and its
  // navigation passes through the policy handler.
  webkit_web_view_load_uri(web_view, asset_page_url(config.url).c_str());
  // The view is shown even for a hidden window, so showing the window later is enough to reveal
  // the page.
  gtk_widget_show(GTK_WIDGET(web_view));
  if (config.visible) gtk_widget_show(widget);
}

void destroy_window(WindowState& window) {
  // Destroying emits "destroy", and on_destroy clears the pointer, so a second call does nothing.
  if (window.window != nullptr) gtk_widget_destroy(window.window);
}

}  // namespace velmoria
