#pragma once

#include <string_view>
#include <vector>

#include "shell/plugin.hpp"

namespace velmoria {

// The shell's built-in modules, reached as plugin:app|..., plugin:event|..., and so on.
Plugin app_module();
Plugin event_module();
Plugin path_module();
Plugin window_module();
Plugin webview_module();
Plugin resources_module();
// image, menu and tray: every command answers that it is not supported.
Plugin unsupported_module(std::string_view name);

std::vector<Plugin> core_modules();

// Event names are letters, digits, "-", "/", ":" and "_".
bool is_valid_event_name(std::string_view event);

}  // namespace velmoria
