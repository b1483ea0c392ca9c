#pragma once

#include <array>
#include <string_view>

namespace velmoria {

// Packaging data, used when the program is built and bundled, never at run time.

// The built page, relative to the configuration's folder; the asset table is made from it.
inline constexpr std::string_view FRONTEND_DIST = "../dist";
// Only a development build loads the page from here.
inline constexpr std::string_view DEV_SERVER_URL = "http://localhost:5173/";

inline constexpr std::array<std::string_view, 5> BUNDLE_ICONS = {
    "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
    "icons/icon.ico"};

}  // namespace velmoria
