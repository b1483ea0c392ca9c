#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmoria {

// The decoded value of the first `name=` anywhere in the request target, or nothing when the
// target or the key is absent or the value holds a malformed percent escape.
std::optional<std::string> query_param(std::string_view request, std::string_view name);

}  // namespace velmoria
