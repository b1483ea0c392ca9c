#pragma once

#include <optional>

#include "shell/application.hpp"

namespace velmoria {

inline constexpr std::string_view MAIN_WINDOW_LABEL = "main";

// The window labelled "main", or none once it has been closed. Dropping the handle closes
// nothing.
std::optional<Window> main_window(const Application& app);

// Shows the window and gives it the keyboard focus; failures are dropped.
void show_and_focus(const Window& window);

// The close rule: a close request hides the window when `minimize_to_tray` is set, read afresh
// from the database, or when the preferences cannot be read; otherwise the close goes ahead.
// Every other event is ignored.
void on_main_window_event(const Application& app, WindowEvent& event);

}  // namespace velmoria
