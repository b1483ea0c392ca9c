/*
 * Pins a context chosen by the user, or gives control back to automatic detection. Both functions
 * hold the detector lock throughout, so the override and the auto-detect flag change together.
 */
#include "commands/override_commands.hpp"

#include <mutex>

#include "audio/audio_state.hpp"
#include "commands/context_alias.hpp"
#include "context/detector/context_detector.hpp"
#include "context/unicode_lower.hpp"
#include "core/ascii_case.hpp"

namespace velmoria {

Result<std::string> set_manual_override(const std::string& context_type, AudioState& audio,
                                        ContextDetector& detector) {
  std::lock_guard<std::mutex> lock(detector.lock);
  if (context_type.empty() || equals_ascii_lower(context_type, "auto")) {
    resume_detection(detector);
    return std::string("auto");
  }
  const std::optional<ContextType> context = context_from_alias(unicode_lower(context_type));
  // An unknown text returns before anything is set, so an earlier override and its beat stay in
  // force.
  if (!context) return failure("Unknown: " + context_type);
  // detect_context reads this pin in each cycle and prefers it to the mappings and the idle
  // timeout.
  detector.manual_override.set(*context);
  detector.auto_detect_enabled.set(false);
  // The beat follows at once; the record itself is not kept, the next detection stores its own.
  update_beat_for_context(audio, manual_override_record(*context, detector.now_ms()));
  return std::string(context_type_name(*context));
}

std::string resume_auto_detect(ContextDetector& detector) {
  std::lock_guard<std::mutex> lock(detector.lock);
  resume_detection(detector);
  return "auto";
}

}  // namespace velmoria
