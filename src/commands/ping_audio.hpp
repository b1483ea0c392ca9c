#pragma once

#include <string>

#include "core/result.hpp"

namespace velmoria {

// "{device} at {rate} Hz / {channels} ch" of the default output device, or why there is none.
Result<std::string> ping_audio();

}  // namespace velmoria
