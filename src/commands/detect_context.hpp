#pragma once

#include "audio/audio_state.hpp"
#include "context/detector/context_detector.hpp"
#include "core/types.hpp"

namespace velmoria {

// One detection cycle under the detector lock: the foreground window, its context, then the
// manual override or the idle timeout, and the beat switched to match. Never fails.
DetectionResult detect_context(AudioState& audio, ContextDetector& detector);

}  // namespace velmoria
