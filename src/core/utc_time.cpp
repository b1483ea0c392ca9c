/*
 * Converts Unix seconds to UTC calendar fields by integer arithmetic alone, and formats those
 * fields as text. The append functions add to the caller's string, so date and clock can be joined
 * with any separator.
 */
#include "core/utc_time.hpp"

namespace velmoria {

UtcTime utc_time(std::int64_t unix_seconds) {
  constexpr std::int64_t DAY = 86400;
  std::int64_t days = unix_seconds / DAY;
  std::int64_t rest = unix_seconds % DAY;
  // Division truncates toward zero, so negative times need a step back: -1 gives day 0, rest -1,
  // corrected to day -1, rest 86399, which is 1969-12-31 23:59:59.
  if (rest < 0) {
    rest += DAY;
    --days;
  }
  // Days to civil date, counting eras of 400 years from 0000-03-01.
  const std::int64_t z = days + 719468;
  // An era has 146097 days; the subtraction makes the division floor for negative z.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t day_of_era = z - era * 146097;
  // Removes leap days before dividing by 365. For 1970-01-01, z = 719468 gives era 4, day_of_era
  // 135080, year_of_era 369 and day_of_year 306.
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Months count from March, putting the leap day last. Day 306 gives shifted month 10, hence
  // January 1, and the year gains one.
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  UtcTime time;
  time.day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  time.month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  time.year = year_of_era + era * 400 + (time.month <= 2 ? 1 : 0);
  time.hour = static_cast<int>(rest / 3600);
  time.minute = static_cast<int>(rest / 60 % 60);
  time.second = static_cast<int>(rest % 60);
  return time;
}

void append_zero_padded(std::string& out, std::uint64_t value, std::size_t digits) {
  const std::string text = std::to_string(value);
  if (text.size() < digits) out.append(digits - text.size(), '0');
  out += text;
}

void append_utc_date(std::string& out, const UtcTime& time) {
  if (time.year < 0 || time.year > 9999) out += time.year < 0 ? '-' : '+';
  // Negated as unsigned, because negating the smallest int64 as signed would overflow.
  const std::uint64_t magnitude = time.year < 0 ? 0 - static_cast<std::uint64_t>(time.year)
                                                : static_cast<std::uint64_t>(time.year);
  append_zero_padded(out, magnitude, 4);
  out += '-';
  append_zero_padded(out, static_cast<std::uint64_t>(time.month), 2);
  out += '-';
  append_zero_padded(out, static_cast<std::uint64_t>(time.day), 2);
}

void append_utc_clock(std::string& out, const UtcTime& time) {
  append_zero_padded(out, static_cast<std::uint64_t>(time.hour), 2);
  out += ':';
  append_zero_padded(out, static_cast<std::uint64_t>(time.minute), 2);
  out += ':';
  append_zero_padded(out, static_cast<std::uint64_t>(time.second), 2);
}

}  // namespace velmoria
