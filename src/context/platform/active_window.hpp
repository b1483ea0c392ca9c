#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace velmoria {

struct ForegroundWindow {
  std::string app_name;
  std::string window_title;
};

// The application and title of the window that has the focus on the X11 display named by
// DISPLAY, over a connection of its own that is closed before it returns. A title or process
// name that cannot be read is "Unknown"; failures of the query itself and the program's own
// window are error texts.
Result<ForegroundWindow> active_window();

// The running program's name as the window test compares it: the executable's file name
// without its last extension, lower-cased. None without a path.
std::optional<std::string> own_exe_stem(const std::optional<std::string>& exe_path);

// True when the lower-cased application name or title equals the own name.
bool is_own_window(std::string_view app_name, std::string_view window_title,
                   std::string_view own_name);

}  // namespace velmoria
