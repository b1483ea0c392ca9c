/*
 * Carries the persisted volume and carrier into the audio state at start-up, passing each through
 * a helper that makes it finite and in range. The audio cells are set while the storage connection
 * is locked, and only after the preferences have loaded.
 */
#include "app/startup_sync.hpp"

#include <algorithm>
#include <cmath>

#include "audio/audio_state.hpp"
#include "audio/levels.hpp"
#include "core/log.hpp"
#include "core/log_targets.hpp"
#include "core/number_text.hpp"
#include "storage/prefs.hpp"
#include "storage/storage_state.hpp"

namespace velmoria {
float safe_stored_volume(float stored) {
  // The finite test must come before the clamp: std::clamp would hand a NaN back unchanged and
  // turn positive infinity into MAX_ENGINE_VOLUME, not the default.
  if (!std::isfinite(stored)) return UserPrefs{}.volume;
  return std::clamp(stored, MIN_VOLUME, MAX_ENGINE_VOLUME);
}

float safe_stored_carrier(float stored) {
  if (!std::isfinite(stored)) return UserPrefs{}.carrier_frequency;
  return std::clamp(stored, MIN_CARRIER_FREQUENCY, MAX_CARRIER_FREQUENCY);
}

void startup_sync(StorageState& storage, AudioState& audio) {
  storage.conn.with_lock([&audio](SqliteConnection& conn) {
    auto prefs = load_prefs(conn);
    if (!prefs) {
      log_warn(APP_LOG_TARGET, "[velmoria:audio] Startup sync failed: " + prefs.error());
      return;
    }
    const float volume = safe_stored_volume(prefs->volume);
    const float carrier = safe_stored_carrier(prefs->carrier_frequency);
    audio.volume.set(volume);
    audio.carrier_frequency.set(carrier);
    log_info(APP_LOG_TARGET, "[velmoria:audio] Startup sync: volume=" + fixed_text(volume, 3) +
                                 " carrier=" + float_text(carrier) + " Hz");
  });
}

}  // namespace velmoria
