#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "shell/app_context.hpp"

namespace velmoria {

inline constexpr int DEFAULT_WINDOW_ICON_SIDE = 32;
inline constexpr std::size_t DEFAULT_WINDOW_ICON_BYTES =
    static_cast<std::size_t>(DEFAULT_WINDOW_ICON_SIDE) * DEFAULT_WINDOW_ICON_SIDE * 4;

// icons/32x32.png as raw RGBA samples, row by row, decoded when the program was built.
std::span<const std::uint8_t, DEFAULT_WINDOW_ICON_BYTES> default_window_icon_rgba();

// The icon of every window that declares none, and the tray's image.
WindowIcon default_window_icon();

}  // namespace velmoria
