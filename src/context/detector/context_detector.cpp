/*
 * Sets up the detection state and holds the small steps that work on its cells: resuming automatic
 * mode, testing for idleness and building the override record.
 */
#include "context/detector/context_detector.hpp"

#include <utility>

namespace velmoria {
namespace {

HourSource hour_of_clock(Clock clock) {
  return [clock = std::move(clock)] { return local_hour_at(clock()); };
}

}  // namespace

// now_ms copies the clock before local_hour may move it away; this relies on now_ms being declared
// first in the struct.
ContextDetector::ContextDetector(Clock clock, HourSource hour)
    : now_ms(clock),
      local_hour(hour ? std::move(hour) : hour_of_clock(std::move(clock))),
      app_contexts(default_app_contexts()) {
  last_activity_ms.set(now_ms());
}

void resume_detection(ContextDetector& detector) {
  detector.manual_override.set(std::nullopt);
  detector.auto_detect_enabled.set(true);
}

bool idle_timeout_passed(ContextDetector& detector) {
  const std::int64_t now = detector.now_ms();
  const std::int64_t elapsed = detector.last_activity_ms.with_lock(
      [now](std::int64_t last_activity) { return now - last_activity; });
  // Exactly 300000 ms still counts as active.
  return elapsed > IDLE_TIMEOUT_MS;
}

DetectionResult manual_override_record(ContextType context, std::int64_t detected_at) {
  return DetectionResult{context, "Manual Override", "", std::nullopt, detected_at};
}

}  // namespace velmoria
