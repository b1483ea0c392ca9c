#include "support/xvfb.hpp"

#include "support/ready_line_process.hpp"

namespace velmoria::testing {

Xvfb::Xvfb() {
  // Xvfb writes the display number once it accepts connections.
  const ReadyProcess started = start_ready_line_process([](const std::string& fd) {
    return std::vector<std::string>{"Xvfb",        "-displayfd", fd,    "-screen", "0",
                                    "1280x800x24", "-nolisten",  "tcp", "-noreset"};
  });
  pid_ = started.pid;
  display_ = ":" + started.line;
}

Xvfb::~Xvfb() {
  stop_process(pid_);
}

}  // namespace velmoria::testing
