#include <exception>
#include <string>

#include "audio/audio_state.hpp"
#include "commands/safety_state.hpp"
#include "commands/session_info.hpp"
#include "core/clock.hpp"
#include "core/log.hpp"
#include "core/log_targets.hpp"

namespace velmoria {
namespace {

// The break has run its course: listening is counted afresh.
void end_break_when_over(SafetyState& safety, std::int64_t& seconds, std::int64_t now) {
  const std::optional<std::int64_t> until = safety.break_until.get();
  if (!until || now < *until) return;
  seconds = 0;
  safety.break_required.set(false);
  safety.break_until.set(std::nullopt);
}

// What the user's pause does: the engine fades to silence until the user resumes.
void pause_for_break(AudioState& audio) {
  audio.is_paused.with_lock([&](bool& paused) {
    audio.engine.with_lock([](std::unique_ptr<BinauralEngine>& engine) {
      if (engine) engine->fade_out();
    });
    paused = true;
  });
  log_info(COMMANDS_LOG_TARGET, "[velmoria:audio] break started — audio paused for " +
                                    std::to_string(BREAK_SECONDS / 60) + " minutes");
}

}  // namespace

SessionInfo tick_session(const EventEmitter& emit, AudioState& audio, SafetyState& safety) {
  const bool playing = audio.is_playing.get();
  const bool paused = audio.is_paused.get();
  if (playing && !paused) {
    const std::int64_t now = unix_seconds_now();
    safety.continuous_play_seconds.with_lock([&](std::int64_t& seconds) {
      end_break_when_over(safety, seconds, now);
      seconds += SESSION_TICK_SECONDS;
      if (seconds < MAX_SESSION_SECONDS) return;
      safety.break_required.set(true);
      // One break at a time: listening on during a running break starts no second one, but
      // every such tick tells the page again, so that its overlay comes back.
      if (!safety.break_until.get()) {
        safety.break_until.set(now + BREAK_SECONDS);
        pause_for_break(audio);
      }
      // The page not hearing of it must not fail the tick.
      try {
        if (emit) emit("break-required", "null");
      } catch (const std::exception&) {
      }
    });
  }
  return session_info(safety);
}

}  // namespace velmoria
