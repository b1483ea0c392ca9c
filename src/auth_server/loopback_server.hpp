#pragma once

#include <chrono>

#include "auth_server/loopback_shared.hpp"
#include "core/unique_fd.hpp"

namespace velmoria {

struct LoopbackLimits {
  // How long the server waits for a callback before it gives up.
  std::chrono::milliseconds lifetime = std::chrono::seconds(30);
  // Pause between two accepts while no connection waits.
  std::chrono::milliseconds idle_sleep = std::chrono::milliseconds(200);
  // Bound on the one read of a connection, so a silent client holds nothing off for long.
  std::chrono::milliseconds read_wait = std::chrono::milliseconds(1000);
};

// The whole body of a sign-in server thread: serves `listener` (non-blocking) until a callback is
// accepted, a stop is requested, the lifetime passes or accepting fails; then closes it. Once
// `wake_fd` (an eventfd, borrowed) is readable, the pause or read in progress ends at once and
// the thread ends with it.
void run_loopback_server(SharedLoopback shared, UniqueFd listener, int wake_fd,
                         LoopbackLimits limits = {});

}  // namespace velmoria
