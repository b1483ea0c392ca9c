#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "shell/app_context.hpp"
#include "shell/window.hpp"

namespace velmoria {

struct ApplicationState;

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

}  // namespace velmoria
