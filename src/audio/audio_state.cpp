/*
 * Decides what becomes of the sound engine when the context changes or the user stops for
 * discomfort. An update combines the chosen beat with the current carrier and volume into a
 * profile, then hands it to the existing engine, creates one, or holds creation back while
 * playback is stopped or paused. It keeps the engine and profile locked throughout, so both change
 * together.
 */
#include "audio/audio_state.hpp"

#include <iostream>

#include "audio/context_profiles.hpp"
#include "core/debug_text.hpp"
#include "core/diag_log.hpp"
#include "core/log.hpp"
#include "core/log_targets.hpp"
#include "core/number_text.hpp"

namespace velmoria {
namespace {

// Called with the engine and profile locks held. The engine pointer and the playback flags change
// only on success; a failure leaves them as they were and records its message, which the next
// successful creation clears.
void create_engine(AudioState& audio, std::unique_ptr<BinauralEngine>& engine,
                   const BeatProfile& profile) {
  diag_log("Creating new engine: " + std::string(beat_type_name(profile.beat_type)) + " at " +
           float_text(profile.beat_frequency) + " Hz carrier=" +
           float_text(profile.carrier_frequency) + " vol=" + fixed_text(profile.volume, 3));
  auto created = BinauralEngine::create(profile);
  if (!created) {
    const std::string message = "Failed to create audio engine: " + created.error();
    diag_log(message);
    // Twice on standard error on purpose: diag_log's line is the diagnostic, this one the failure.
    std::cerr << "[velmoria:audio] " << message << '\n';
    log_error(AUDIO_LOG_TARGET, "[velmoria:audio] " + message);
    audio.audio_error.set(message);
    return;
  }
  diag_log("Engine created successfully");
  audio.audio_error.set(std::nullopt);
  audio.is_playing.set(true);
  audio.is_paused.set(false);
  engine = std::move(*created);
}

}  // namespace

void update_beat_for_context(AudioState& audio, const DetectionResult& detection,
                             const std::optional<ContextBeat>& mapped_beat) {
  audio.engine.with_lock([&](std::unique_ptr<BinauralEngine>& engine) {
    audio.profile.with_lock([&](std::optional<BeatProfile>& profile) {
      diag_log(
          "update_beat_for_context: ctx=" + std::string(context_type_name(detection.context_type)) +
          ", engine_exists=" + bool_text(engine != nullptr));
      std::optional<ContextBeat> beat = context_beat(detection.context_type);
      if (beat && mapped_beat) beat = mapped_beat;
      if (!beat) {
        // The engine is silenced but kept, so the next context with a beat reuses it without
        // opening a new stream.
        if (engine) engine->fade_out();
        profile = std::nullopt;
        return;
      }
      // A mapping supplies only the beat type and frequency; carrier and volume are always the
      // current levels.
      const float carrier = audio.carrier_frequency.get();
      const float volume = audio.volume.get();
      const BeatProfile next{beat->beat_frequency, carrier, volume, beat->beat_type};
      if (engine) {
        diag_log("Reusing engine: " + std::string(beat_type_name(next.beat_type)) + " at " +
                 float_text(next.beat_frequency) +
                 " Hz carrier=" + float_text(next.carrier_frequency));
        // The user's pause holds: the engine takes the new beat but stays silent until resume.
        set_engine_params(*engine, next, audio.is_paused.get());
      } else if (audio.stopped_until_play.get()) {
        diag_log("Playback stopped: no engine until Play");
      } else if (audio.is_paused.get()) {
        // Resuming creates the engine from the kept profile.
        diag_log("Playback paused: no engine until resume");
      } else {
        create_engine(audio, engine, next);
      }
      // Reached from each branch above, even after a failed creation, so the profile names the
      // current beat although no engine plays it. With the engine still empty, a later update can
      // try again.
      profile = next;
    });
  });
}

// Drops the engine but leaves the profile, so the current beat is still known after the stop.
void stop_audio_for_discomfort(AudioState& audio) {
  audio.engine.with_lock([](std::unique_ptr<BinauralEngine>& engine) {
    if (engine) engine->fade_out();
  });
  // Silenced first, so what the output thread still writes until the join below ramps down.
  audio.engine.with_lock([](std::unique_ptr<BinauralEngine>& engine) { engine.reset(); });
  audio.is_playing.set(false);
  audio.is_paused.set(false);
  // Holds back engine creation in update_beat_for_context, which still goes on storing new
  // profiles.
  audio.stopped_until_play.set(true);
}

}  // namespace velmoria
