#include "support/dbus_session.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace velmoria::testing {

DbusSession::DbusSession() {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(pipe_fds[0]);
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[1]);
    execlp("dbus-daemon", "dbus-daemon", "--session", "--print-address=1", "--nofork",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_fds[1]);
  // The daemon prints its address once it accepts connections.
  char c;
  while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') address_ += c;
  close(pipe_fds[0]);
  if (address_.empty()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("dbus-daemon did not start");
  }
  if (const char* previous = std::getenv("DBUS_SESSION_BUS_ADDRESS")) previous_address_ = previous;
  setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

DbusSession::~DbusSession() {
  if (previous_address_) {
    setenv("DBUS_SESSION_BUS_ADDRESS", previous_address_->c_str(), 1);
  } else {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace velmoria::testing
