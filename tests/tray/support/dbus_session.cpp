/*
 * Forks dbus-daemon with its standard output on a pipe and reads the bus address from there, up to
 * the newline. The constructor thus returns only once the address is known.
 */
#include "dbus_session.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace velmoria::testing {

DbusSession::DbusSession() {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's copy closed, read() reports end of file if the child exits early, instead of
  // blocking forever.
  close(out[1]);
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') address_ += c;
  close(out[0]);
  if (address_.empty()) throw std::runtime_error("dbus-daemon gave no address");
}

DbusSession::~DbusSession() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace velmoria::testing
