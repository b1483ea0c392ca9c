#pragma once

#include <string>

namespace velmoria {

// The system's text for an errno value, or for an errno-style status such as pthread's: the
// text strerror gives, but safe from any thread.
std::string errno_text(int error_number);

}  // namespace velmoria
