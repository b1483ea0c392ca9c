/*
 * Copies the built-in icon samples, 32 × 32 × 4 = 4096 bytes, into a WindowIcon that owns them.
 */
#include "config/default_window_icon.hpp"

namespace velmoria {

WindowIcon default_window_icon() {
  auto rgba = default_window_icon_rgba();
  return WindowIcon{DEFAULT_WINDOW_ICON_SIDE, DEFAULT_WINDOW_ICON_SIDE,
                    std::vector<std::uint8_t>(rgba.begin(), rgba.end())};
}

}  // namespace velmoria
