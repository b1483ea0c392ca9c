#pragma once

#include <cstdint>

namespace velmoria {

// The current UTC time in whole seconds since 1970.
std::int64_t unix_seconds_now();

}  // namespace velmoria
