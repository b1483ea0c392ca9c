#pragma once

#include <string_view>

namespace velmoria {

// Only a development build loads the page from here.
inline constexpr std::string_view DEV_SERVER_URL = "http://localhost:5173/";

}  // namespace velmoria
