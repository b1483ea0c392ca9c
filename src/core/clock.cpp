#include "core/clock.hpp"

#include <time.h>

#include <chrono>

namespace velmoria {

UnixInstant unix_now() {
  using namespace std::chrono;
  const auto since_epoch = system_clock::now().time_since_epoch();
  const auto seconds = floor<std::chrono::seconds>(since_epoch);
  return {seconds.count(),
          static_cast<std::uint32_t>(duration_cast<nanoseconds>(since_epoch - seconds).count())};
}

std::int64_t unix_seconds_now() {
  return unix_now().seconds;
}

std::int64_t unix_ms_now() {
  const UnixInstant now = unix_now();
  return now.seconds * 1000 + now.nanoseconds / 1000000;
}

int local_hour_at(std::int64_t time_ms) {
  // Floor division, so that an instant before 1970 falls into the right second.
  std::int64_t seconds = time_ms / 1000;
  if (time_ms % 1000 < 0) --seconds;
  const time_t when = static_cast<time_t>(seconds);
  // localtime_r alone may keep a zone read earlier; tzset picks up a changed TZ.
  tzset();
  struct tm local {};
  if (localtime_r(&when, &local) == nullptr) return 0;
  return local.tm_hour;
}

}  // namespace velmoria
