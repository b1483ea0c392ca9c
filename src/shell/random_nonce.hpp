#pragma once

#include <cstdint>

#include "core/result.hpp"

namespace velmoria {

// A fresh random 64-bit number from the kernel's generator: getrandom, or /dev/urandom where that
// call is refused (no such system call, or a filter that forbids it). Fails only when both do,
// with both causes.
Result<std::uint64_t> random_nonce();

}  // namespace velmoria
