#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "auth_server/auth_states.hpp"
#include "auth_server/loopback_server.hpp"
#include "core/result.hpp"

namespace velmoria {

// Opens a loopback listener and starts its callback server; answers the port.
Result<std::uint16_t> start_auth_server(AuthServerState& server, const std::string& state,
                                        LoopbackLimits limits = {});

// Hands over a received token once (nullopt while there is none), or the server's failure.
Result<std::optional<std::string>> poll_auth_server(AuthServerState& server);

// Lets the running server go, waking its thread and joining it. Never fails.
void stop_auth_server(AuthServerState& server);

void set_desktop_auth(DesktopAuthState& auth, const std::string& token);
void clear_desktop_auth(DesktopAuthState& auth);

}  // namespace velmoria
