#pragma once

#include <cstddef>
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

// The date as "2026-03-07": the year with at least four digits, and a sign outside 0 to 9999.
void append_utc_date(std::string& out, const UtcTime& time);

// The time of day as "09:05:01".
void append_utc_clock(std::string& out, const UtcTime& time);

// The value in decimal with at least `digits` digits, zero-padded.
void append_zero_padded(std::string& out, std::uint64_t value, std::size_t digits);

}  // namespace velmoria
