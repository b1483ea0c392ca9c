#include "commands/override_commands.hpp"

#include <mutex>

#include "audio/audio_state.hpp"
#include "commands/context_alias.hpp"
#include "context/detector/context_detector.hpp"
#include "context/unicode_lower.hpp"

namespace velmoria {
namespace {

bool is_auto(const std::string& text) {
  if (text.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "auto"[i]) return false;
  }
  return true;
}

}  // namespace

Result<std::string> set_manual_override(const std::string& context_type, AudioState& audio,
                                        ContextDetector& detector) {
  std::lock_guard<std::mutex> lock(detector.lock);
  if (context_type.empty() || is_auto(context_type)) {
    resume_detection(detector);
    return std::string("auto");
  }
  const std::optional<ContextType> context = context_from_alias(unicode_lower(context_type));
  if (!context) return failure("Unknown: " + context_type);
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
