#pragma once

#include <string>
#include <string_view>

namespace velmoria {

// The script message handler that carries every call from a page.
inline constexpr std::string_view BRIDGE_HANDLER = "shell_ipc";

// Injected at document start into the top frame of every window: defines window.__SHELL__
// (invoke, listen), the event entry the native side calls, the page's Notification object and
// the shell's page behaviours (Ctrl+Shift+I, links that open outside, drag-region double
// click). Calls carry `token`, which no other frame can read.
std::string bridge_script(std::string_view token, std::string_view origin);

}  // namespace velmoria
