#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/result.hpp"

namespace velmoria {

struct SecretCalls;

// The managed state (key `secrets`) that makes the secret-store calls one after another, in the
// order they were made: each starts once the one before has been answered, as when every call
// held the main loop, so that a sign-out made while the keyring still waits to store the token is
// not overtaken by that store.
struct SecretStore {
  SecretStore();
  // Shared with the call under way, which starts the next when it has been answered.
  std::shared_ptr<SecretCalls> calls;
};

// What a call hands its outcome to, once. It runs inside libsecret's callback, so it must not
// throw.
using TokenLookupDone = std::function<void(Result<std::optional<std::string>>)>;
using TokenChangeDone = std::function<void(Result<void>)>;

// The desktop session's protected store (Secret Service), holding the sign-in token between runs
// under the item name `velmoria_desktop_token`. Each call returns at once and hands over its
// outcome from the calling thread's main context when the Secret Service has answered, so a
// locked or hung keyring never stalls the window: the lookup gives the kept token or none; a
// store or clear gives nothing (clearing also when nothing was stored). A failure is "Secret
// store unavailable: …". Nothing of the value is logged.
void lookup_token(SecretStore& store, TokenLookupDone done);
void store_token(const std::string& value, SecretStore& store, TokenChangeDone done);
void clear_token(SecretStore& store, TokenChangeDone done);

}  // namespace velmoria
