#pragma once

#include "shell/application.hpp"

namespace velmoria {

// The shell for this application: the six plug-ins in order, setup and the command handler.
ApplicationBuilder application_builder();

// Builds the context on its own thread and the application from it, as the session's one
// instance: a start that finds another running asks it to show its window and ends the process.
// A failure ends the process with its fatal message.
Application build_application(ApplicationBuilder builder);

// Builds the application and runs the event loop; ends the process when the loop ends or
// start-up fails.
[[noreturn]] void run();

}  // namespace velmoria
