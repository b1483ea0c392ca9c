/*
 * Stops the audio, starts the cooldown by storing the second at which it ends, and then tries to
 * record the stop in the usage log.
 */
#include "audio/audio_state.hpp"
#include "commands/safety_commands.hpp"
#include "core/clock.hpp"
#include "core/log.hpp"
#include "core/log_targets.hpp"
#include "storage/storage_state.hpp"
#include "storage/usage_log_store.hpp"

namespace velmoria {

void discomfort_stop(AudioState& audio, SafetyState& safety, StorageState& storage) {
  stop_audio_for_discomfort(audio);
  // One clock reading serves both the cooldown's end and the usage row, so the two differ by
  // exactly DISCOMFORT_COOLDOWN_SECONDS.
  const std::int64_t now = unix_seconds_now();
  safety.discomfort_until.set(now + DISCOMFORT_COOLDOWN_SECONDS);
  // The stop itself must not fail, so a refused usage row is dropped.
  (void)storage.conn.with_lock([&](SqliteConnection& conn) {
    return insert_usage_log(conn,
                            UsageLog{std::nullopt, "DiscomfortStop", "None", "Safety", 0, now});
  });
  log_warn(COMMANDS_LOG_TARGET, "Discomfort stop triggered — 24h cooldown activated");
}

}  // namespace velmoria
