#include "commands/detect_context.hpp"

#include <cmath>
#include <mutex>
#include <optional>
#include <string>

#include "context/detector/classify.hpp"
#include "context/platform/active_window.hpp"
#include "core/debug_text.hpp"
#include "core/log.hpp"
#include "core/log_targets.hpp"

namespace velmoria {
namespace {

// The mapping form offers 1 to 40 Hz; a stored row may still hold anything.
constexpr float MAX_MAPPED_BEAT_HZ = 40.0f;
// From here a beat lies in the Gamma band, whatever band its mapping names.
constexpr float GAMMA_FROM_HZ = 30.0f;

// A mapping's beat, unless it may not play: a frequency that is not finite, not above 0 or
// above 40 Hz never plays, and a Gamma beat (by its type or its frequency) only once the user
// has switched Gamma on in this run. Instead the mapped context plays its own beat.
std::optional<ContextBeat> playable_beat(const MappingRule& mapping, const SafetyState& safety) {
  const float frequency = mapping.beat.beat_frequency;
  if (!std::isfinite(frequency) || frequency <= 0.0f || frequency > MAX_MAPPED_BEAT_HZ) {
    return std::nullopt;
  }
  const bool gamma = mapping.beat.beat_type == BeatType::Gamma || frequency >= GAMMA_FROM_HZ;
  if (gamma && !safety.gamma_enabled.get()) return std::nullopt;
  return mapping.beat;
}

}  // namespace

DetectionResult detect_context(AudioState& audio, ContextDetector& detector, StorageState& storage,
                               SafetyState& safety, MappingRules& mappings) {
  const std::lock_guard<std::mutex> held(detector.lock);
  const std::optional<std::string> url = detector.browser_url.get();
  log_info(COMMANDS_LOG_TARGET,
           "[velmoria:audio] detect_context called — browser_url=" + debug_optional(url));

  // A failed or refused query reads nothing: the placeholders stand in, and no mapping applies.
  ForegroundWindow window;
  if (Result<ForegroundWindow> found = active_window()) {
    window = std::move(*found);
  } else {
    log_warn(COMMANDS_LOG_TARGET, "Could not detect active window: " + found.error());
  }
  const std::string app_name = window.app_name.value_or(std::string(UNKNOWN_PLACEHOLDER));
  const std::string window_title = window.window_title.value_or(std::string(UNKNOWN_PLACEHOLDER));
  log_info(COMMANDS_LOG_TARGET,
           "[velmoria:audio] active window: app=" + app_name + ", title=" + window_title);

  const std::int64_t detected_at = detector.now_ms();
  const std::optional<MappingRule> mapping =
      mapping_for_window(mappings, storage, window.app_name, window.window_title);
  const ContextType context =
      mapping ? mapping->context_type : classify(detector, app_name, window_title);
  DetectionResult result{context, app_name, window_title, url, detected_at};

  if (const std::optional<ContextType> pinned = detector.manual_override.get()) {
    DetectionResult record = manual_override_record(*pinned, detector.now_ms());
    update_beat_for_context(audio, record);
    detector.last_detection.set(record);
    return record;
  }

  // An idle result also counts as activity, so that the next detection within the timeout is
  // classified again instead of the rest of the run staying idle.
  const bool idle = idle_timeout_passed(detector);
  detector.last_activity_ms.set(detector.now_ms());
  if (idle) {
    result.context_type = ContextType::Idle;
    update_beat_for_context(audio, result);
    return result;
  }
  update_beat_for_context(audio, result, mapping ? playable_beat(*mapping, safety) : std::nullopt);
  detector.last_detection.set(result);
  return result;
}

}  // namespace velmoria
