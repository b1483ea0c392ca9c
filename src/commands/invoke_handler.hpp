#pragma once

#include "core/invoke.hpp"
#include "core/state_registry.hpp"

namespace velmoria {

// Runs the application's command named by the message and answers it once: before returning, or,
// for the secret-store commands, later from the main loop when the Secret Service has answered.
// Returns false, answering nothing, when no command has that exact name; the shell then reports
// it not found. Only on the main thread, the owner of GLib's default main context.
bool invoke_handler(InvokeMessage message, StateRegistry& states);

}  // namespace velmoria
