#pragma once

#include "core/state_registry.hpp"

namespace velmoria {

// Once setup has created the managed states: brings the autostart entry in line with the stored
// `auto_start` preference (a failure there is logged as a warning; the start goes on).
void start_commands(StateRegistry& states);

}  // namespace velmoria
