#pragma once

#include <string>
#include <string_view>

namespace velmoria {

// Text as log lines and error messages quote it: in double quotes, with quotes, backslashes
// and control characters (C0, DEL and C1) escaped; ill-formed UTF-8 shows as U+FFFD.
std::string debug_quoted(std::string_view text);

}  // namespace velmoria
