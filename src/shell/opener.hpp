#pragma once

#include <string_view>

#include "core/result.hpp"

namespace velmoria {

// Whether the address is one the shell hands to the desktop: http and https with a host, mailto
// and tel, with no blanks or control characters.
bool is_openable_address(std::string_view address);

// Starts xdg-open (found on PATH) with the address as its one argument, never through a shell;
// refuses any other address without starting anything.
Result<void> open_external(std::string_view address);

}  // namespace velmoria
