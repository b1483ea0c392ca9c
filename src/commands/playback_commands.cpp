/*
 * Carries out the user's playback commands and reports the combined playback and detection state.
 * toggle_playback moves the is_playing and is_paused flags and fades, resumes or creates the
 * engine to match. set_volume and set_carrier_frequency first store the clamped value in its own
 * cell, then pass it on to an existing engine, so a value set before there is an engine is picked
 * up when play_engine creates one. These three take the engine lock before the profile lock, while
 * get_status nests them the other way round, so the commands must run one at a time.
 */
#include "commands/playback_commands.hpp"

#include <algorithm>
#include <mutex>

#include "audio/audio_state.hpp"
#include "audio/levels.hpp"
#include "context/detector/context_detector.hpp"
#include "core/ascii_case.hpp"
#include "core/debug_text.hpp"
#include "core/log.hpp"
#include "core/log_targets.hpp"
#include "core/number_text.hpp"

namespace velmoria {
namespace {

using EnginePtr = std::unique_ptr<BinauralEngine>;

// Fades out but keeps the engine, so that the next Play can resume it without creating a new one.
// A missing engine is only logged, and toggle_playback marks the pause all the same.
void pause_engine(EnginePtr& engine) {
  if (engine) {
    engine->fade_out();
    log_info(COMMANDS_LOG_TARGET, "[velmoria:audio] toggle_playback → paused (fade_out)");
  } else {
    log_warn(COMMANDS_LOG_TARGET,
             "[velmoria:audio] toggle_playback → pause requested but no engine");
  }
}

// Resumes the engine, or creates one from the current profile with the user's carrier and
// volume; fails with "Failed to start audio: {}".
Result<void> play_engine(AudioState& audio, EnginePtr& engine) {
  if (engine) {
    // In a context without a beat (a meeting, music) the engine stays silent until a context
    // with one gives it its beat again.
    if (audio.profile.get()) engine->fade_in();
    log_info(COMMANDS_LOG_TARGET, "[velmoria:audio] toggle_playback → resume (fade_in)");
    return {};
  }
  const std::optional<BeatProfile> stored = audio.profile.get();
  // This counts as success: toggle_playback then sets is_playing although no engine exists yet.
  if (!stored) {
    log_warn(COMMANDS_LOG_TARGET,
             "[velmoria:audio] toggle_playback → play requested but no engine and no profile");
    return {};
  }
  // The user's settings go into a copy. The stored profile may still hold an older carrier, since
  // set_carrier_frequency leaves it alone while there is no engine.
  BeatProfile profile = *stored;
  profile.carrier_frequency = audio.carrier_frequency.get();
  profile.volume = audio.volume.get();
  log_info(COMMANDS_LOG_TARGET,
           "[velmoria:audio] toggle_playback → creating engine from profile: " +
               std::string(beat_type_name(profile.beat_type)) + " " +
               float_text(profile.beat_frequency) + "Hz vol=" + fixed_text(profile.volume, 3));
  auto created = BinauralEngine::create(profile);
  if (!created) {
    std::string message = "Failed to start audio: " + created.error();
    log_error(COMMANDS_LOG_TARGET, "[velmoria:audio] toggle_playback → " + message);
    // Kept as well as returned, so that get_status can go on reporting it; the next successful
    // creation below clears it.
    audio.audio_error.set(message);
    return failure(std::move(message));
  }
  engine = std::move(*created);
  audio.audio_error.set(std::nullopt);
  log_info(COMMANDS_LOG_TARGET, "[velmoria:audio] toggle_playback → engine created ok");
  return {};
}

}  // namespace

StatusResponse get_status(AudioState& audio, ContextDetector& detector) {
  std::optional<DetectionResult> detection;
  bool auto_detect_enabled = true;
  std::optional<ContextType> manual_override;
  // The detector lock taken per read, not once: commands never overlap, so the three reads agree.
  {
    std::lock_guard<std::mutex> lock(detector.lock);
    detection = detector.last_detection.get();
  }
  {
    std::lock_guard<std::mutex> lock(detector.lock);
    auto_detect_enabled = detector.auto_detect_enabled.get();
  }
  {
    std::lock_guard<std::mutex> lock(detector.lock);
    manual_override = detector.manual_override.get();
  }
  // The profile stays locked while the status is built, so the beat type and its frequency come
  // from the same profile.
  return audio.profile.with_lock([&](const std::optional<BeatProfile>& profile) {
    StatusResponse status;
    status.volume = audio.volume.get();
    status.is_playing = audio.is_playing.get();
    status.is_paused = audio.is_paused.get();
    const bool has_engine =
        audio.engine.with_lock([](const EnginePtr& engine) { return bool(engine); });
    const bool has_error = audio.audio_error.with_lock(
        [](const std::optional<std::string>& error) { return error.has_value(); });
    status.transport_state = ascii_lower(transport_state_name(
        transport_state(has_error, has_engine, status.is_paused, status.is_playing)));
    // detect_context does not store an idle result, so after one this still describes the
    // detection stored before it. With none stored yet the context is given as Ambient.
    if (detection) {
      status.context_type = context_type_name(detection->context_type);
      status.app_name = detection->app_name;
      status.window_title = detection->window_title;
      status.url = detection->url;
    } else {
      status.context_type = context_type_name(ContextType::Ambient);
    }
    status.auto_detect_enabled = auto_detect_enabled;
    if (manual_override) status.manual_override = std::string(context_type_name(*manual_override));
    // Without a profile there is no beat, which is reported as "None" at 0 Hz.
    status.beat_type = profile ? std::string(beat_type_name(profile->beat_type)) : "None";
    status.beat_frequency = profile ? profile->beat_frequency : 0.0f;
    status.carrier_frequency = audio.carrier_frequency.get();
    status.audio_error = audio.audio_error.get();
    return status;
  });
}

Result<bool> toggle_playback(AudioState& audio) {
  // Both flags stay locked until the decision is carried out, so they change together. A pause
  // leaves is_playing true and sets is_paused, answering false; the next toggle therefore takes
  // the play branch, clears is_paused and answers true.
  return audio.is_playing.with_lock([&](bool& is_playing) {
    return audio.is_paused.with_lock([&](bool& is_paused) -> Result<bool> {
      const bool has_engine =
          audio.engine.with_lock([](const EnginePtr& engine) { return engine != nullptr; });
      const bool has_profile = audio.profile.get().has_value();
      log_info(COMMANDS_LOG_TARGET,
               "[velmoria:audio] toggle_playback: was_playing=" + bool_text(is_playing) +
                   " was_paused=" + bool_text(is_paused) + " engine=" + bool_text(has_engine) +
                   " profile=" + bool_text(has_profile));
      bool result = false;
      if (is_playing && !is_paused) {
        audio.engine.with_lock(pause_engine);
        is_paused = true;
      } else {
        // The user's Play ends a discomfort stop's hold on detection.
        audio.stopped_until_play.set(false);
        Result<void> started =
            audio.engine.with_lock([&](EnginePtr& engine) { return play_engine(audio, engine); });
        // With both flags down and no engine stored, the next toggle takes this branch again and
        // retries the creation.
        if (!started) {
          is_playing = false;
          is_paused = false;
          return failure(started.error());
        }
        is_paused = false;
        is_playing = true;
        result = true;
      }
      log_info(COMMANDS_LOG_TARGET,
               "[velmoria:audio] toggle_playback → result=" + bool_text(result));
      return result;
    });
  });
}

void set_volume(float volume, AudioState& audio) {
  const float v = std::clamp(volume, MIN_VOLUME, MAX_ENGINE_VOLUME);
  audio.volume.set(v);
  const bool paused = audio.is_paused.get();
  audio.engine.with_lock([&](EnginePtr& engine) {
    // The profile and the engine's parameters keep the level too, so a carrier change or the
    // user's resume comes back at this volume rather than an older one.
    const bool beat_context = audio.profile.with_lock([&](std::optional<BeatProfile>& profile) {
      if (profile) profile->volume = v;
      return profile.has_value();
    });
    if (!engine) return;
    // Starts from the engine's own parameters, since a context without a beat has no profile to
    // copy them from.
    BeatProfile params = engine->cells().params.get();
    params.volume = v;
    // A context without a beat stays silent: the engine only keeps the level for the next one.
    set_engine_params(*engine, params, paused || !beat_context);
  });
}

void set_carrier_frequency(float freq, AudioState& audio) {
  const float c = std::clamp(freq, MIN_CARRIER_FREQUENCY, MAX_CARRIER_FREQUENCY);
  audio.carrier_frequency.set(c);
  const bool paused = audio.is_paused.get();
  audio.engine.with_lock([&](EnginePtr& engine) {
    // Without an engine the profile is left alone; play_engine applies the stored carrier when it
    // creates one.
    if (!engine) return;
    audio.profile.with_lock([&](std::optional<BeatProfile>& profile) {
      // In a context without a beat the new carrier is kept in audio.carrier_frequency alone, and
      // the engine's parameters stay as they were.
      if (!profile) return;
      profile->carrier_frequency = c;
      set_engine_params(*engine, *profile, paused);
    });
  });
}

}  // namespace velmoria
