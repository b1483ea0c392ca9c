#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/cell.hpp"

namespace velmoria {

// The callback record of one sign-in server, shared by its thread and the sign-in commands.
struct LoopbackShared {
  std::string expected_state;
  std::optional<std::string> token;
  std::optional<std::string> error;
  bool done = false;
};

// The record's four fields sit together behind one lock.
using SharedLoopback = std::shared_ptr<Cell<LoopbackShared>>;

inline constexpr const char* SIGN_IN_TIMED_OUT = "Sign-in timed out. Please try again.";

}  // namespace velmoria
