#pragma once

#include <optional>
#include <string>

#include "auth_server/loopback_shared.hpp"
#include "core/cell.hpp"

namespace velmoria {

// The sign-in server started last and not yet stopped (null when none), also after its thread
// has ended.
struct AuthServerState {
  Cell<SharedLoopback> running;
};

// The signed-in account's token, in memory only.
struct DesktopAuthState {
  Cell<std::optional<std::string>> token;
};

}  // namespace velmoria
