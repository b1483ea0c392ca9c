#pragma once

#include <string>
#include <string_view>

namespace velmoria {

// Ends start-up: "message: cause" on standard error, then exit with a failure status.
[[noreturn]] void fatal_error(std::string_view message, std::string_view cause);

// A text cause as the fatal line shows it: in double quotes, with quotes and backslashes escaped.
std::string quoted_cause(std::string_view text);

}  // namespace velmoria
