#pragma once

#include <cstdint>

#include "core/result.hpp"
#include "core/unique_fd.hpp"

namespace velmoria {

struct LoopbackListener {
  UniqueFd fd;
  std::uint16_t port = 0;
};

// A TCP listener on 127.0.0.1 at a port the system chooses: address reuse, a queue of 128,
// close-on-exec, non-blocking once the port is known. Failures name the step that failed.
Result<LoopbackListener> open_loopback_listener();

}  // namespace velmoria
