#pragma once

#include <thread>

#include "auth_server/loopback_server.hpp"
#include "core/result.hpp"
#include "core/unique_fd.hpp"

namespace velmoria {

// A sign-in server thread and the eventfd that wakes it, owned: dropping it wakes the thread and
// joins it, so no server thread outlives its owner.
class LoopbackThread {
 public:
  // Runs run_loopback_server on a new thread. Fails with "eventfd: {}" or "spawn thread: {}";
  // the listener is closed then.
  static Result<LoopbackThread> start(SharedLoopback shared, UniqueFd listener,
                                      LoopbackLimits limits);
  ~LoopbackThread();
  LoopbackThread(LoopbackThread&&) noexcept = default;
  LoopbackThread& operator=(LoopbackThread&&) = delete;

 private:
  LoopbackThread() = default;

  UniqueFd wake_fd_;
  std::thread thread_;
};

}  // namespace velmoria
