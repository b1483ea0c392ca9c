#pragma once

#include <string>
#include <unordered_map>

#include "core/types.hpp"

namespace velmoria {

// Application name (exact, with case) to its context.
using AppContexts = std::unordered_map<std::string, ContextType>;

// The built-in table: 145 names in eight lists, inserted list by list.
AppContexts default_app_contexts();

}  // namespace velmoria
