#pragma once

#include "shell/window.hpp"

namespace velmoria {

struct WindowState;

// Delivers an event to the window's handlers in order.
void dispatch_window_event(WindowState& window, WindowEvent& event);

}  // namespace velmoria
