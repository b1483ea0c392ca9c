#pragma once

#include <cstdint>
#include <functional>

namespace velmoria {

// Milliseconds since 1970-01-01 00:00:00 UTC.
using Clock = std::function<std::int64_t()>;
// An hour of the local day, 0 to 23.
using HourSource = std::function<int()>;

// The system clock, the part below one millisecond dropped.
std::int64_t system_time_ms();

// The hour of the given instant in the system's time zone: TZ when set, else /etc/localtime.
// TZ is read again on every call.
int local_hour_at(std::int64_t time_ms);

}  // namespace velmoria
