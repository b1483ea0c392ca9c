#pragma once

#include <memory>
#include <string>

#include "commands/command_reply.hpp"

namespace velmoria {

struct SecretCalls;

// The managed state (key `secrets`) that makes the secret-store calls one after another, in the
// order the page made them: each starts once the one before has been answered, as when every
// call held the main loop, so that a sign-out made while the keyring still waits to store the
// token is not overtaken by that store.
struct SecretStore {
  SecretStore();
  // Shared with the call under way, which starts the next when it has been answered.
  std::shared_ptr<SecretCalls> calls;
};

// The desktop session's protected store (Secret Service), holding the page's sign-in token
// between runs under the item name `velmoria_desktop_token`. Each call returns at once and sends
// its reply from the calling thread's main context when the Secret Service has answered, so a
// locked or hung keyring never stalls the window: get with the kept token or null, set and
// delete with null (delete also when nothing was stored). A failure rejects with
// "Secret store unavailable: …". Nothing of the value is logged.
void secret_store_get(SecretStore& store, Reply reply);
void secret_store_set(const std::string& value, SecretStore& store, Reply reply);
void secret_store_delete(SecretStore& store, Reply reply);

}  // namespace velmoria
