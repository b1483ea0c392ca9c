#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/result.hpp"

// The GTK and WebKit types that a window hands out, declared as those libraries declare them, so
// that this header needs neither.
using GtkWindow = struct _GtkWindow;
using WebKitWebView = struct _WebKitWebView;

namespace velmoria {

struct WindowState;

enum class WindowEventKind { CloseRequested, Destroyed, Focused, Blurred, Moved, Resized };

// One event of a window, delivered on the main thread. Only a close request can be prevented.
class WindowEvent {
 public:
  explicit WindowEvent(WindowEventKind kind) : kind_(kind) {}
  WindowEventKind kind() const { return kind_; }
  void prevent_close() { close_prevented_ = true; }
  bool close_prevented() const { return close_prevented_; }

 private:
  WindowEventKind kind_;
  bool close_prevented_ = false;
};

// A handle of a window and its web view. Copies refer to the same window; once the window is
// destroyed every action fails with "window `{}` is closed".
class Window {
 public:
  explicit Window(std::shared_ptr<WindowState> state) : state_(std::move(state)) {}

  const std::string& label() const;
  Result<void> show() const;
  Result<void> hide() const;
  Result<void> set_focus() const;
  // Asks to close, as the close button does: the window's handlers may prevent it.
  Result<void> close() const;
  Result<bool> is_visible() const;
  // Handlers run in the order they were added, for every event of this window.
  void on_window_event(std::function<void(WindowEvent&)> handler) const;

  // The GTK window and its web view, for what the handle does not offer (running a script,
  // watching a signal); null once the window is destroyed.
  GtkWindow* gtk_window() const;
  WebKitWebView* web_view() const;

 private:
  std::shared_ptr<WindowState> state_;
};

}  // namespace velmoria
