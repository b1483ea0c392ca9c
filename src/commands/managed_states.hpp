#pragma once

#include <memory>

#include "audio/audio_state.hpp"
#include "auth_server/auth_states.hpp"
#include "commands/mapping_rules.hpp"
#include "commands/safety_state.hpp"
#include "context/detector/context_detector.hpp"
#include "core/state_registry.hpp"
#include "desktop/secret_store.hpp"
#include "storage/storage_state.hpp"

namespace velmoria {

// Every managed state that the commands work on, created in the order of the members, which is
// the order start-up requires: storage, audio, the context detector, safety, the desktop token
// and the sign-in server, then the command layer's own, the mapping cache and the secret store's
// order of calls. Only the storage has to be handed in; a test may hand in other states too (a
// detector with its own clock, say).
struct ManagedStates {
  std::shared_ptr<StorageState> storage;
  std::shared_ptr<AudioState> audio = std::make_shared<AudioState>();
  std::shared_ptr<ContextDetector> detector = std::make_shared<ContextDetector>();
  std::shared_ptr<SafetyState> safety = std::make_shared<SafetyState>();
  std::shared_ptr<DesktopAuthState> auth = std::make_shared<DesktopAuthState>();
  std::shared_ptr<AuthServerState> server = std::make_shared<AuthServerState>();
  std::shared_ptr<MappingRules> mappings = std::make_shared<MappingRules>();
  std::shared_ptr<SecretStore> secrets = std::make_shared<SecretStore>();
};

// Manages every state, in the members' order.
void manage_states(StateRegistry& registry, const ManagedStates& states);

}  // namespace velmoria
