#pragma once

#include <optional>
#include <string>

#include "auth_server/loopback_shared.hpp"
#include "auth_server/loopback_thread.hpp"
#include "core/cell.hpp"

namespace velmoria {

// A started sign-in server: the callback record it shares with the commands, and its thread.
struct RunningLoopback {
  SharedLoopback shared;
  LoopbackThread thread;
};

// The sign-in server started last and not yet stopped (none when none), also after its thread
// has ended. Letting it go joins its thread.
struct AuthServerState {
  Cell<std::optional<RunningLoopback>> running;
};

// The signed-in account's token, in memory only.
struct DesktopAuthState {
  Cell<std::optional<std::string>> token;
};

}  // namespace velmoria
