#pragma once

#include <string>
#include <string_view>

namespace velmoria {

// Full Unicode lower-casing, the same in every locale: the one-to-many mapping of U+0130 and
// the final form of capital sigma included. Ill-formed UTF-8 is first made well-formed with
// replacement characters.
std::string unicode_lower(std::string_view text);

}  // namespace velmoria
