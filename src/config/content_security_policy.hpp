#pragma once

#include <string>

namespace velmoria {

// The policy served with every page, before the shell adds its nonces and hashes.
std::string content_security_policy();

}  // namespace velmoria
