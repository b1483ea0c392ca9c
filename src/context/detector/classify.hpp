#pragma once

#include <string_view>

#include "context/detector/context_detector.hpp"
#include "core/types.hpp"

namespace velmoria {

// The context of a foreground window: the exact application name, then the title rules, then
// known names inside the lower-cased name or title, then the local hour. Never Idle, never fails.
ContextType classify(ContextDetector& detector, std::string_view app_name,
                     std::string_view window_title);

// Night hours are 22 to 5 inclusive.
bool is_night_hour(int hour);

// At night these keep a window Ambient instead of SleepPrep.
bool night_exempt(std::string_view app_name, std::string_view window_title);

}  // namespace velmoria
