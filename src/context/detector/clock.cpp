#include "context/detector/clock.hpp"

#include <time.h>

#include <chrono>

namespace velmoria {

std::int64_t system_time_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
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
