#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmoria {

// Text as log lines and error messages quote it: in double quotes, with quotes, backslashes
// and control characters (C0, DEL and C1) escaped; ill-formed UTF-8 shows as U+FFFD.
std::string debug_quoted(std::string_view bytes);

// An optional text in the same form: None, or Some("...").
std::string debug_optional(const std::optional<std::string_view>& text);

// A boolean as log lines write it: true or false.
std::string bool_text(bool value);

}  // namespace velmoria
