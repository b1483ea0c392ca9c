#pragma once

#include <memory>
#include <optional>
#include <string>

#include "audio/binaural/binaural_engine.hpp"
#include "audio/context_profiles.hpp"
#include "core/cell.hpp"
#include "core/types.hpp"

namespace velmoria {

// The audio side's managed state. Lock order in update_beat_for_context: engine, profile,
// carrier_frequency, volume, then the flags one at a time.
struct AudioState {
  Cell<std::unique_ptr<BinauralEngine>> engine;
  // The beat of the current context; none during a pause context or before the first update.
  Cell<std::optional<BeatProfile>> profile;
  Cell<float> volume{0.025f};
  Cell<float> carrier_frequency{200.0f};
  // The last failed engine creation's message.
  Cell<std::optional<std::string>> audio_error;
  Cell<bool> is_playing{false};
  Cell<bool> is_paused{false};
  // Set by the discomfort stop, cleared when the user presses Play: until then no detection or
  // override creates an engine.
  Cell<bool> stopped_until_play{false};
};

// Applies a detected or chosen context: fades out for a pause context, hands a running engine
// the context's beat (silently while the user has paused), or creates the first engine. A beat
// from the user's mappings replaces the context's own, except that a pause context still
// pauses. An engine failure is recorded in audio_error; never fails.
void update_beat_for_context(AudioState& audio, const DetectionResult& detection,
                             const std::optional<ContextBeat>& mapped_beat = std::nullopt);

// The discomfort stop's part here: the engine is discarded at once (its thread joined), both
// playback flags go false and stopped_until_play true.
void stop_audio_for_discomfort(AudioState& audio);

}  // namespace velmoria
