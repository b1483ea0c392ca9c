#pragma once

#include <memory>

#include "shell/app_context.hpp"

namespace velmoria {

struct ApplicationState;
struct WindowState;

// The window's GTK side: creates it with its web view and connects their signals, or destroys
// what is left of it.
void create_window(const std::shared_ptr<ApplicationState>& app, const WindowConfig& config);
void destroy_window(WindowState& window);

}  // namespace velmoria
