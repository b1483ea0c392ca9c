#pragma once

#include "audio/audio_state.hpp"
#include "commands/mapping_rules.hpp"
#include "commands/safety_state.hpp"
#include "context/detector/context_detector.hpp"
#include "core/types.hpp"

namespace velmoria {

struct StorageState;

// One detection cycle under the detector lock: the foreground window, its context (the user's
// first matching mapping, else the built-in classification), then the manual override or the
// idle timeout, and the beat switched to match. Never fails.
DetectionResult detect_context(AudioState& audio, ContextDetector& detector, StorageState& storage,
                               SafetyState& safety, MappingRules& mappings);

}  // namespace velmoria
