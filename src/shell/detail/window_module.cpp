/*
 * Answers the page's window and webview commands by reading or changing the GTK widgets behind a
 * window. Each invoke function first decides whether the command is its own, then finds the target
 * window and sends exactly one reply; returning false means the message is still unanswered.
 * Queries come from a table of small functions, while actions go through window_action, which can
 * fail. GTK and GDK measure in logical pixels, so positions and sizes are multiplied by the scale
 * factor on the way out and points from the page are divided by it on the way in.
 */
#include "shell/detail/window_module.hpp"

#include <map>

#include "shell/detail/application_state.hpp"
#include "shell/plugin_args.hpp"

namespace velmoria {

namespace {

using Json = nlohmann::json;

Json size_json(int width, int height) {
  return Json{{"width", width}, {"height", height}};
}
Json position_json(int x, int y) {
  return Json{{"x", x}, {"y", y}};
}

// A null monitor becomes JSON null, so callers pass on what GDK returns without a check. At scale
// 2, a monitor of 1280 by 720 logical pixels is reported as 2560 by 1440. The work area is the
// part left over by panels and docks, where the desktop reports them.
Json monitor_json(GdkMonitor* monitor) {
  if (monitor == nullptr) return nullptr;
  const int scale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle area{};
  GdkRectangle work{};
  gdk_monitor_get_geometry(monitor, &area);
  gdk_monitor_get_workarea(monitor, &work);
  const char* model = gdk_monitor_get_model(monitor);
  return Json{
      {"name", model == nullptr ? Json(nullptr) : Json(model)},
      {"size", size_json(area.width * scale, area.height * scale)},
      {"position", position_json(area.x * scale, area.y * scale)},
      {"scaleFactor", scale},
      {"workArea",
       {{"position", position_json(work.x * scale, work.y * scale)},
        {"size", size_json(work.width * scale, work.height * scale)}}},
  };
}

// The window a command names under "label", else the calling window.
std::shared_ptr<WindowState> target_window(ApplicationState& app, const InvokeMessage& message) {
  // The caller's own label is the default; a "label" that is not a string is ignored.
  std::string label = message.window_label;
  if (const Json* named = find_payload_member(message, "label");
      named != nullptr && named->is_string()) {
    label = named->get<std::string>();
  }
  for (const auto& window : app.windows) {
    // A window whose GTK widget is gone may still be in the list. Skipping it here lets the
    // queries and actions use the widget without a null check of their own.
    if (window->config.label == label && window->window != nullptr) return window;
  }
  return nullptr;
}

// A widget has no GdkWindow until it is realized. State 0 has no flag set, so the minimized,
// fullscreen and always-on-top queries then answer false.
GdkWindowState gdk_state(GtkWidget* widget) {
  GdkWindow* gdk = gtk_widget_get_window(widget);
  return gdk == nullptr ? GdkWindowState(0) : gdk_window_get_state(gdk);
}

using WindowQuery = Json (*)(WindowState&);

// Built on the first call and shared afterwards. The keys are views of string literals, which live
// as long as the program, and the lambdas capture nothing, so they convert to plain function
// pointers. Each query relies on target_window having found a live widget.
const std::map<std::string_view, WindowQuery>& window_queries() {
  static const std::map<std::string_view, WindowQuery> QUERIES{
      {"activity_name", [](WindowState&) -> Json { return nullptr; }},
      {"scene_identifier", [](WindowState&) -> Json { return nullptr; }},
      {"title",
       [](WindowState& w) -> Json {
         // GTK returns null for a window that never had a title; the page gets an empty string, so
         // the type of the answer stays the same.
         const char* title = gtk_window_get_title(GTK_WINDOW(w.window));
         return title == nullptr ? "" : title;
       }},
      {"scale_factor",
       [](WindowState& w) -> Json { return gtk_widget_get_scale_factor(w.window); }},
      {"is_visible", [](WindowState& w) -> Json { return gtk_widget_get_visible(w.window) != 0; }},
      {"is_focused",
       [](WindowState& w) -> Json { return gtk_window_is_active(GTK_WINDOW(w.window)) != 0; }},
      {"is_maximized",
       [](WindowState& w) -> Json { return gtk_window_is_maximized(GTK_WINDOW(w.window)) != 0; }},
      {"is_minimized",
       [](WindowState& w) -> Json {
         return (gdk_state(w.window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
       }},
      {"is_fullscreen",
       [](WindowState& w) -> Json {
         return (gdk_state(w.window) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
       }},
      {"is_always_on_top",
       [](WindowState& w) -> Json { return (gdk_state(w.window) & GDK_WINDOW_STATE_ABOVE) != 0; }},
      {"is_resizable",
       [](WindowState& w) -> Json { return gtk_window_get_resizable(GTK_WINDOW(w.window)) != 0; }},
      {"is_maximizable",
       [](WindowState& w) -> Json { return gtk_window_get_resizable(GTK_WINDOW(w.window)) != 0; }},
      {"is_minimizable", [](WindowState&) -> Json { return true; }},
      {"is_closable",
       [](WindowState& w) -> Json { return gtk_window_get_deletable(GTK_WINDOW(w.window)) != 0; }},
      {"is_decorated",
       [](WindowState& w) -> Json { return gtk_window_get_decorated(GTK_WINDOW(w.window)) != 0; }},
      {"is_enabled",
       [](WindowState& w) -> Json { return gtk_widget_get_sensitive(w.window) != 0; }},
      {"inner_size",
       [](WindowState& w) -> Json {
         // The size excludes the window manager's frame: 800 by 600 at scale 2 is answered as 1600
         // by 1200.
         const int scale = gtk_widget_get_scale_factor(w.window);
         int width = 0, height = 0;
         gtk_window_get_size(GTK_WINDOW(w.window), &width, &height);
         return size_json(width * scale, height * scale);
       }},
      {"outer_size",
       [](WindowState& w) -> Json {
         const int scale = gtk_widget_get_scale_factor(w.window);
         GdkWindow* gdk = gtk_widget_get_window(w.window);
         int width = 0, height = 0;
         // The frame extents include the title bar and borders the window manager adds. They need
         // a GdkWindow, so before the window is realized the size without the frame stands in.
         if (gdk != nullptr) {
           GdkRectangle frame{};
           gdk_window_get_frame_extents(gdk, &frame);
           width = frame.width;
           height = frame.height;
         } else {
           gtk_window_get_size(GTK_WINDOW(w.window), &width, &height);
         }
         return size_json(width * scale, height * scale);
       }},
      {"inner_position",
       [](WindowState& w) -> Json {
         const int scale = gtk_widget_get_scale_factor(w.window);
         int x = 0, y = 0;
         // The origin is where the window's content starts on the screen. Without a GdkWindow the
         // answer stays at 0, 0.
         if (GdkWindow* gdk = gtk_widget_get_window(w.window); gdk != nullptr) {
           gdk_window_get_origin(gdk, &x, &y);
         }
         return position_json(x * scale, y * scale);
       }},
      {"outer_position",
       [](WindowState& w) -> Json {
         const int scale = gtk_widget_get_scale_factor(w.window);
         int x = 0, y = 0;
         gtk_window_get_position(GTK_WINDOW(w.window), &x, &y);
         return position_json(x * scale, y * scale);
       }},
      {"theme",
       [](WindowState&) -> Json {
         // This setting belongs to the whole application, so every window gives the same answer.
         gboolean dark = FALSE;
         g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark,
                      nullptr);
         return dark ? "dark" : "light";
       }},
      {"current_monitor",
       [](WindowState& w) -> Json {
         GdkWindow* gdk = gtk_widget_get_window(w.window);
         GdkDisplay* display = gtk_widget_get_display(w.window);
         // A window that is not realized is on no monitor yet and gives null.
         return gdk == nullptr ? Json(nullptr)
                               : monitor_json(gdk_display_get_monitor_at_window(display, gdk));
       }},
      {"primary_monitor",
       [](WindowState& w) -> Json {
         // A display need not have a primary monitor; monitor_json turns that case into null.
         return monitor_json(gdk_display_get_primary_monitor(gtk_widget_get_display(w.window)));
       }},
      {"available_monitors",
       [](WindowState& w) -> Json {
         GdkDisplay* display = gtk_widget_get_display(w.window);
         Json monitors = Json::array();
         for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
           monitors.push_back(monitor_json(gdk_display_get_monitor(display, i)));
         }
         return monitors;
       }},
      {"cursor_position",
       [](WindowState& w) -> Json {
         GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(w.window));
         GdkDevice* pointer = seat == nullptr ? nullptr : gdk_seat_get_pointer(seat);
         int x = 0, y = 0;
         // With no seat or no pointer device the answer is 0, 0 and not an error. The position is
         // relative to the screen, not to the window.
         if (pointer != nullptr) gdk_device_get_position(pointer, nullptr, &x, &y);
         const int scale = gtk_widget_get_scale_factor(w.window);
         return position_json(x * scale, y * scale);
       }},
  };
  return QUERIES;
}

// Both window parameters refer to the same state: the reference is for direct GTK calls, the
// shared pointer for the Window handle. Actions through the handle leave their outcome in done,
// which is checked once at the end, while monitor_from_point returns its own answer early.
Result<Json> window_action(std::string_view command, WindowState& window,
                           const std::shared_ptr<WindowState>& shared,
                           const InvokeMessage& message) {
  const Window handle(shared);
  Result<void> done;
  if (command == "show") {
    done = handle.show();
  } else if (command == "hide") {
    done = handle.hide();
  } else if (command == "set_focus") {
    done = handle.set_focus();
  } else if (command == "close") {
    done = handle.close();
  } else if (command == "internal_toggle_maximize") {
    // A window that can't be resized is left as it is, and the command still succeeds.
    if (gtk_window_get_resizable(GTK_WINDOW(window.window))) {
      if (gtk_window_is_maximized(GTK_WINDOW(window.window))) {
        gtk_window_unmaximize(GTK_WINDOW(window.window));
      } else {
        gtk_window_maximize(GTK_WINDOW(window.window));
      }
    }
  } else if (command == "monitor_from_point") {
    const double x = TRY(number_arg(message, "x"));
    const double y = TRY(number_arg(message, "y"));
    const int scale = gtk_widget_get_scale_factor(window.window);
    GdkDisplay* display = gtk_widget_get_display(window.window);
    // Monitor geometry is in logical pixels, so the point is scaled down before the comparison: x
    // = 3000 at scale 2 is looked up as 1500.
    const int px = static_cast<int>(x) / scale;
    const int py = static_cast<int>(y) / scale;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      GdkMonitor* monitor = gdk_display_get_monitor(display, i);
      GdkRectangle area{};
      gdk_monitor_get_geometry(monitor, &area);
      // The right and bottom edges are exclusive, so neighbouring monitors don't both claim a
      // point. With one monitor covering 0 to 1279 and the next starting at 1280, px = 1280
      // belongs to the second.
      if (px >= area.x && py >= area.y && px < area.x + area.width && py < area.y + area.height) {
        return monitor_json(monitor);
      }
    }
    // A point outside all monitors is a valid question, answered with null.
    return Json(nullptr);
  } else {
    // Reached only if a name is in the ACTIONS list of invoke_window but has no branch here.
    return failure("unknown");
  }
  // Passes a failed show, hide, focus or close on to the page as an error; success carries no
  // value, so the reply is null.
  TRY(done);
  return Json(nullptr);
}

bool invoke_window(std::string_view command, InvokeMessage& message, Application& handle) {
  ApplicationState& app = *handle.shared_state();
  // Handled before the lookup because it concerns no single window and must work whatever label
  // the message carries.
  if (command == "get_all_windows") {
    Json labels = Json::array();
    for (const Window& window : handle.windows()) labels.push_back(window.label());
    resolve_json(message, labels);
    return true;
  }
  // Has to match the branches of window_action: a name missing here is never passed on to it.
  static constexpr std::string_view ACTIONS[] = {
      "show", "hide", "set_focus", "close", "internal_toggle_maximize", "monitor_from_point"};
  const auto query = window_queries().find(command);
  const bool action =
      std::find(std::begin(ACTIONS), std::end(ACTIONS), command) != std::end(ACTIONS);
  // Decided before the window is looked up, so that a foreign command is left unanswered instead
  // of being rejected for a missing window.
  if (query == window_queries().end() && !action) return false;
  const auto window = target_window(app, message);
  // The command is known at this point, so a missing window is an error reply and still counts as
  // handled.
  if (!window) {
    reject_text(message, "window not found");
    return true;
  }
  if (query != window_queries().end()) {
    resolve_json(message, query->second(*window));
  } else {
    answer(message, window_action(command, *window, window, message));
  }
  return true;
}

bool invoke_webview(std::string_view command, InvokeMessage& message, Application& handle) {
  ApplicationState& app = *handle.shared_state();
  if (command == "get_all_webviews") {
    Json views = Json::array();
    for (const Window& window : handle.windows()) {
      // A web view has no label of its own here and goes by that of its window, so both fields are
      // equal.
      views.push_back(Json{{"label", window.label()}, {"windowLabel", window.label()}});
    }
    resolve_json(message, views);
    return true;
  }
  if (command != "internal_toggle_devtools" && command != "webview_position" &&
      command != "webview_size") {
    return false;
  }
  const auto window = target_window(app, message);
  // The web view is checked apart from the window, because target_window only vouches for the GTK
  // window.
  if (!window || window->web_view == nullptr) {
    reject_text(message, "webview not found");
    return true;
  }
  GtkWidget* view = GTK_WIDGET(window->web_view);
  const int scale = gtk_widget_get_scale_factor(view);
  if (command == "webview_position") {
    // GTK gives the allocation relative to the enclosing widget's window, so this is the place of
    // the view inside its window and not on the screen.
    GtkAllocation allocation{};
    gtk_widget_get_allocation(view, &allocation);
    resolve_json(message, position_json(allocation.x * scale, allocation.y * scale));
  } else if (command == "webview_size") {
    GtkAllocation allocation{};
    gtk_widget_get_allocation(view, &allocation);
    resolve_json(message, size_json(allocation.width * scale, allocation.height * scale));
  } else if (!window->config.devtools) {
    // Checked per window, before the inspector is touched.
    reject_text(message, "developer tools are disabled for window `" + window->config.label + "`");
  } else {
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(window->web_view);
    // The inspector has a view of its own only while it is open, which tells the toggle whether to
    // close or show it.
    if (webkit_web_inspector_get_web_view(inspector) != nullptr) {
      webkit_web_inspector_close(inspector);
    } else {
      webkit_web_inspector_show(inspector);
    }
    resolve_json(message, nullptr);
  }
  return true;
}

}  // namespace

// The name given here and in webview_module is the plugin name the commands are addressed to; the
// two modules share target_window and the JSON helpers but no state of their own.
Plugin window_module() {
  return Plugin{"window", nullptr, &invoke_window};
}

Plugin webview_module() {
  return Plugin{"webview", nullptr, &invoke_webview};
}

}  // namespace velmoria
