#pragma once

#include <vector>

#include "shell/plugin.hpp"

namespace velmoria {

// The shell's built-in modules, reached as plugin:app|..., plugin:event|..., and so on: app,
// event, path, window, webview and resources, then image, menu and tray, whose every command
// answers that it is not supported.
std::vector<Plugin> core_modules();

}  // namespace velmoria
