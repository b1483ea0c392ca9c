#pragma once

#include "shell/app_context.hpp"

namespace velmoria {

// The one window: created hidden, shown by the tray.
WindowConfig main_window_config();

}  // namespace velmoria
