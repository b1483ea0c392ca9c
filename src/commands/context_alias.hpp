#pragma once

#include <optional>
#include <string_view>

#include "core/types.hpp"

namespace velmoria {

// The context a lower-cased name or alias stands for; Idle has none.
std::optional<ContextType> context_from_alias(std::string_view lowered);

}  // namespace velmoria
