#pragma once

#include <webkit2/webkit2.h>

namespace velmoria {

struct WindowState;

// The window's web process died: its start page is loaded again, unless the process died too
// often lately, which ends the run with status 1. An end on request is left alone.
void on_web_process_ended(WindowState& window, WebKitWebProcessTerminationReason reason);

}  // namespace velmoria
