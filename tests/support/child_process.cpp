/*
 * Starts a program through the PATH search of posix_spawnp and sees that it is waited for once,
 * whether by reap or by the destructor.
 */
#include "support/child_process.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace velmoria::testing {

Child::Child(const char* program, const char* argument) {
  char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
  if (posix_spawnp(&pid_, program, nullptr, nullptr, argv, environ) != 0) pid_ = -1;
}

Child::~Child() {
  reap(true);
}

void Child::reap(bool kill_first) {
  // Once reaped, the pid may belong to another process, so a second call must not signal it.
  if (pid_ <= 0 || reaped_) return;
  if (kill_first) kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  reaped_ = true;
}

}  // namespace velmoria::testing
