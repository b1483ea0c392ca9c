#pragma once

#include <string_view>

#include "commands/command_row.hpp"

namespace velmoria {

// The row whose name equals `name` exactly, or null.
const CommandRow* find_command(std::string_view name);

}  // namespace velmoria
