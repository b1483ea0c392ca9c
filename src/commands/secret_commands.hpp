#pragma once

#include <string>

#include "commands/command_reply.hpp"

namespace velmoria {

struct SecretStore;

// The page's sign-in token in the desktop session's secret store: each command returns at once
// and is answered when the Secret Service has answered, get with the kept token or null, set and
// delete with null; a failure rejects with the store's text.
void secret_store_get(SecretStore& store, Reply reply);
void secret_store_set(const std::string& value, SecretStore& store, Reply reply);
void secret_store_delete(SecretStore& store, Reply reply);

}  // namespace velmoria
