#pragma once

#include <string>

#include "commands/status_response.hpp"
#include "core/result.hpp"
#include "core/types.hpp"

namespace velmoria {

struct AudioState;
struct ContextDetector;

StatusResponse get_status(AudioState& audio, ContextDetector& detector);

// Pauses a playing beat, else resumes it or starts an engine from the current profile. Answers
// whether the beat is now meant to play, or "Failed to start audio: {}".
Result<bool> toggle_playback(AudioState& audio);

// Both clamp to the command ranges and are kept for the engine's parameters; while the user has
// paused, the engine stays silent until the user resumes.
void set_volume(float volume, AudioState& audio);
void set_carrier_frequency(float freq, AudioState& audio);

}  // namespace velmoria
