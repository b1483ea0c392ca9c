#pragma once

#include "core/result.hpp"
#include "shell/application.hpp"

namespace velmoria {

// Start-up once the event loop is ready: logs the audio output, opens the database in the data
// directory, starts the diagnostic log, creates the managed states, syncs the stored levels into
// the audio state, installs the close rule and builds the tray. Succeeds or ends the process.
Result<void> setup(Application& app);

}  // namespace velmoria
