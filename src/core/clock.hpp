#pragma once

#include <cstdint>

namespace velmoria {

// A reading of the system's real-time clock: whole seconds since 1970-01-01 00:00:00 UTC and
// the nanoseconds past them.
struct UnixInstant {
  std::int64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
};

UnixInstant unix_now();

// The current UTC time in whole seconds since 1970.
std::int64_t unix_seconds_now();

// The current UTC time in milliseconds since 1970, the part below one millisecond dropped.
std::int64_t unix_ms_now();

// The hour of the given instant in the system's time zone: TZ when set, else /etc/localtime.
// TZ is read again on every call.
int local_hour_at(std::int64_t time_ms);

}  // namespace velmoria
