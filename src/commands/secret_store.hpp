#pragma once

#include <string>

#include "commands/command_reply.hpp"

namespace velmoria {

// The desktop session's protected store (Secret Service), holding the page's sign-in token
// between runs under the item name `velmoria_desktop_token`. Each call returns at once and sends
// its reply from the calling thread's main context when the Secret Service has answered, so a
// locked or hung keyring never stalls the window: get with the kept token or null, set and
// delete with null (delete also when nothing was stored). A failure rejects with
// "Secret store unavailable: …". Nothing of the value is logged.
void secret_store_get(Reply reply);
void secret_store_set(const std::string& value, Reply reply);
void secret_store_delete(Reply reply);

}  // namespace velmoria
