#pragma once

#include <string_view>

#include "core/result.hpp"
#include "shell/application.hpp"
#include "shell/tray/menu.hpp"

namespace velmoria {

inline constexpr std::string_view TRAY_TOOLTIP = "Velmoria — Context-Aware Binaural Beats";

// The tray menu: a status line, play/pause, the override submenu, the discomfort stop,
// settings and quit, with separators between the groups.
Menu tray_menu();

// Builds the menu and the tray icon (a copy of the default window icon) with the two tray
// handlers; the shell's error when either cannot be built.
Result<void> create_tray(Application& app);

}  // namespace velmoria
