#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace velmoria::testing {

// A server started as a child process, and the one line it wrote once it was ready.
struct ReadyProcess {
  pid_t pid = -1;
  std::string line;
};

// Runs the command that `command` builds around the number of a pipe's writing end and reads
// one line from that pipe: servers such as Xvfb and dbus-daemon print their display or address
// there once they accept connections. Throws std::runtime_error, with the child killed and
// reaped, when the line never comes.
ReadyProcess start_ready_line_process(
    const std::function<std::vector<std::string>(const std::string& fd)>& command);

// SIGTERM, then waits for the end.
void stop_process(pid_t pid);

}  // namespace velmoria::testing
