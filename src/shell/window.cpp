/*
 * Carries out a window handle's actions on the WindowState that its copies share. Actions first go
 * through live(), which turns a destroyed window, marked by a null pointer, into a failure; the
 * label and the handler list need no live window.
 */
#include "shell/window.hpp"

#include <gtk/gtk.h>

#include "shell/detail/window_events.hpp"
#include "shell/detail/window_state.hpp"

namespace velmoria {

namespace {

Result<GtkWindow*> live(const WindowState& state) {
  if (state.window == nullptr) return failure("window `" + state.config.label + "` is closed");
  return GTK_WINDOW(state.window);
}

}  // namespace

const std::string& Window::label() const {
  return state_->config.label;
}

Result<void> Window::show() const {
  GtkWindow* window = TRY(live(*state_));
  gtk_widget_show(GTK_WIDGET(window));
  return {};
}

Result<void> Window::hide() const {
  GtkWindow* window = TRY(live(*state_));
  gtk_widget_hide(GTK_WIDGET(window));
  return {};
}

// Presenting also shows a hidden window. The focus then goes to the web view, so that keys reach
// the page.
Result<void> Window::set_focus() const {
  GtkWindow* window = TRY(live(*state_));
  gtk_window_present(window);
  if (state_->web_view != nullptr) gtk_widget_grab_focus(GTK_WIDGET(state_->web_view));
  return {};
}

Result<void> Window::close() const {
  TRY(live(*state_));
  // As the close button does, but also for a window that was never shown.
  WindowEvent event(WindowEventKind::CloseRequested);
  dispatch_window_event(*state_, event);
  // Destroying a widget asks nobody, hence the event dispatched first. The pointer is tested again
  // because a handler may have destroyed the window meanwhile.
  if (!event.close_prevented() && state_->window != nullptr) gtk_widget_destroy(state_->window);
  return {};
}

Result<bool> Window::is_visible() const {
  GtkWindow* window = TRY(live(*state_));
  // Reads the widget's show/hide flag, so a minimized or covered window still counts as visible.
  return gtk_widget_get_visible(GTK_WIDGET(window)) != FALSE;
}

void Window::on_window_event(std::function<void(WindowEvent&)> handler) const {
  state_->handlers.push_back(std::move(handler));
}

GtkWindow* Window::gtk_window() const {
  return state_->window == nullptr ? nullptr : GTK_WINDOW(state_->window);
}

WebKitWebView* Window::web_view() const {
  return state_->web_view;
}

}  // namespace velmoria
