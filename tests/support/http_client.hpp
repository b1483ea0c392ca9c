#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmoria::testing {

// Connects to 127.0.0.1:port, sends `request` (nothing when empty), half-closes unless told to
// stay silent, and reads until the peer closes. nullopt when the connection is refused.
std::optional<std::string> http_exchange(std::uint16_t port, const std::string& request);

// Only checks whether 127.0.0.1:port accepts a connection.
bool port_accepts(std::uint16_t port);

}  // namespace velmoria::testing
