#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "context/detector/app_contexts.hpp"
#include "core/cell.hpp"
#include "core/clock.hpp"
#include "core/types.hpp"

namespace velmoria {

inline constexpr std::int64_t IDLE_TIMEOUT_MS = 300000;

// Milliseconds since 1970-01-01 00:00:00 UTC.
using Clock = std::function<std::int64_t()>;
// An hour of the local day, 0 to 23.
using HourSource = std::function<int()>;

// The managed state of context detection. `lock` is held by a whole detection cycle and by
// every command that touches the cells after it; each cell also has its own lock.
struct ContextDetector {
  // Without an hour source the hour is the clock's current instant in local time.
  explicit ContextDetector(Clock clock = unix_ms_now, HourSource hour = {});
  ContextDetector(const ContextDetector&) = delete;
  ContextDetector& operator=(const ContextDetector&) = delete;

  // Where every "current time" and local hour of detection comes from.
  const Clock now_ms;
  const HourSource local_hour;

  // Nothing sets it yet; each cycle copies it into its record.
  Cell<std::optional<std::string>> browser_url;

  std::mutex lock;
  Cell<std::optional<DetectionResult>> last_detection;
  Cell<std::int64_t> last_activity_ms;
  Cell<AppContexts> app_contexts;
  Cell<std::optional<ContextType>> manual_override;
  Cell<bool> auto_detect_enabled{true};
};

// Back to automatic detection. The caller holds `detector.lock`.
void resume_detection(ContextDetector& detector);

// True when more than IDLE_TIMEOUT_MS have passed since the last activity (a clock set back
// counts as within the timeout).
bool idle_timeout_passed(ContextDetector& detector);

// The record a manual override stands in with.
DetectionResult manual_override_record(ContextType context, std::int64_t detected_at);

}  // namespace velmoria
