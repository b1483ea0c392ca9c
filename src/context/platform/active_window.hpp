#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace velmoria {

// What stands for an application name or title that could not be read.
inline constexpr std::string_view UNKNOWN_PLACEHOLDER = "Unknown";

// What was read of the focused window: none for a name or title that could not be read, so that
// nothing mistakes the placeholder for a real name.
struct ForegroundWindow {
  std::optional<std::string> app_name;
  std::optional<std::string> window_title;
};

// The application and title of the window that has the focus on the X11 display named by
// DISPLAY, over a connection of its own that is closed before it returns. Failures of the query
// itself and the program's own window are error texts.
Result<ForegroundWindow> active_window();

// The running program's name as the window test compares it: the executable's file name
// without its last extension, lower-cased. None without a path.
std::optional<std::string> own_exe_stem(const std::optional<std::string>& exe_path);

// True when the lower-cased application name or title equals the own name.
bool is_own_window(std::string_view app_name, std::string_view window_title,
                   std::string_view own_name);

}  // namespace velmoria
