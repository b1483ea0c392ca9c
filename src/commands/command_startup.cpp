#include "commands/command_startup.hpp"

#include <memory>

#include "commands/autostart_entry.hpp"
#include "commands/mapping_rules.hpp"
#include "commands/secret_store.hpp"
#include "core/log.hpp"
#include "core/log_targets.hpp"
#include "storage/storage_state.hpp"

namespace velmoria {

void start_commands(StateRegistry& states) {
  states.manage(std::make_shared<MappingRules>());
  states.manage(std::make_shared<SecretStore>());
  StorageState* storage = states.try_get<StorageState>();
  if (storage == nullptr) return;
  if (auto synced = sync_autostart_entry(*storage); !synced) {
    log_warn(APP_LOG_TARGET, "[velmoria:startup] Autostart entry not updated: " + synced.error());
  }
}

}  // namespace velmoria
