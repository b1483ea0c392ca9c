#pragma once

namespace velmoria {

// Assembles the shell for this application, builds the context on its own thread and runs the
// event loop; ends the process when the loop ends or start-up fails.
[[noreturn]] void run();

}  // namespace velmoria
