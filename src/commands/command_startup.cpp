/*
 * Runs the start-up work of the commands, which is syncing the autostart entry from storage.
 */
#include "commands/command_startup.hpp"

#include "commands/storage_commands.hpp"
#include "core/log.hpp"
#include "core/log_targets.hpp"
#include "storage/storage_state.hpp"

namespace velmoria {

void start_commands(StateRegistry& states) {
  StorageState* storage = states.try_get<StorageState>();
  // Without a managed StorageState there is no preference to sync from.
  if (storage == nullptr) return;
  if (auto synced = sync_autostart_entry(*storage); !synced) {
    log_warn(APP_LOG_TARGET, "[velmoria:startup] Autostart entry not updated: " + synced.error());
  }
}

}  // namespace velmoria
