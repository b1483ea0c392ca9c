#pragma once

#include <cstdlib>
#include <string_view>

namespace velmoria {

// Ends start-up: "message: cause" on standard error, then exit with `status`.
[[noreturn]] void fatal_error(std::string_view message, std::string_view cause,
                              int status = EXIT_FAILURE);

}  // namespace velmoria
