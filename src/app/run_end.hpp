#pragma once

#include "core/state_registry.hpp"

namespace velmoria {

// On the way out of the run, so that no thread of ours is left when the process's exit handlers
// run and velmoria.db holds everything on its own: stops the beat (its output thread joined),
// lets go of a waiting sign-in server (its thread joined), then folds the write-ahead log into
// the database file and closes the connection. Another process that holds the database delays
// this by at most the busy timeout; the log then keeps the latest changes, and a warning says so.
void end_run(StateRegistry& states);

}  // namespace velmoria
