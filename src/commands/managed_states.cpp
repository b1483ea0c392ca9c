/*
 * Hands the shared states to the registry that is passed to the commands, keeping the order of the
 * struct's members.
 */
#include "commands/managed_states.hpp"

namespace velmoria {

void manage_states(StateRegistry& registry, const ManagedStates& states) {
  registry.manage(states.storage);
  registry.manage(states.audio);
  registry.manage(states.detector);
  registry.manage(states.safety);
  registry.manage(states.auth);
  registry.manage(states.server);
  registry.manage(states.mappings);
  registry.manage(states.secrets);
}

}  // namespace velmoria
