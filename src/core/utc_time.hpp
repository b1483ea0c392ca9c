#pragma once

#include <cstdint>
#include <string>

namespace velmoria {

// Calendar fields of a moment in UTC (proleptic Gregorian calendar).
struct UtcTime {
  std::int64_t year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Floors toward the past, so negative seconds give times before 1970.
UtcTime utc_time(std::int64_t unix_seconds);

// The value with at least two digits, zero-padded.
void append_two_digits(std::string& out, int value);

}  // namespace velmoria
