#pragma once

#include "shell/plugin.hpp"

namespace velmoria {

// plugin:window|...: the windows' queries (title, sizes, monitors, ...) and actions (show, hide,
// set_focus, close, ...).
Plugin window_module();

// plugin:webview|...: the web views, their position and size, and the inspector.
Plugin webview_module();

}  // namespace velmoria
