#pragma once

#include "shell/plugin.hpp"

namespace velmoria {

// plugin:path|...: joins, resolves and takes paths apart, and names the application's and the
// user's directories.
Plugin path_module();

}  // namespace velmoria
