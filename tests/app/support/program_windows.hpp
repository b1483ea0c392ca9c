#pragma once

#include <xcb/xcb.h>

#include <optional>
#include <string>

#include <sys/types.h>

#include "support/x11_client.hpp"

namespace velmoria::testing {

// The top-level window of the process `pid` (by _NET_WM_PID) titled `title` (_NET_WM_NAME), if
// it has one; GTK's hidden client-leader window carries the pid too but no title.
std::optional<xcb_window_t> window_of_process(X11Client& x11, pid_t pid, const std::string& title);

bool is_viewable(X11Client& x11, xcb_window_t window);

// What the close button sends: WM_PROTOCOLS with WM_DELETE_WINDOW.
void send_close_request(X11Client& x11, xcb_window_t window);

}  // namespace velmoria::testing
