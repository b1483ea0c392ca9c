/*
 * Starts gnome-keyring-daemon, passes it the unlock password through a pipe and returns from the
 * constructor once the secrets name has an owner on the bus. The session bus must already be named
 * in the environment, because the probe finds it there.
 */
#include "support/keyring_daemon.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

namespace velmoria::testing {
namespace {

// The pipeline's status is that of grep, so an unreachable bus also reads as "not yet" and is
// tried again.
bool secrets_service_owned() {
  const std::string probe =
      "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
      "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null "
      "| grep -q 'boolean true'";
  return std::system(probe.c_str()) == 0;
}

}  // namespace

KeyringDaemon::KeyringDaemon() {
  int input[2];
  if (pipe(input) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(input[0], STDIN_FILENO);
    close(input[0]);
    // While the child held its own copy of the write end, its input would not end.
    close(input[1]);
    execlp("gnome-keyring-daemon", "gnome-keyring-daemon", "--foreground", "--unlock",
           "--components=secrets", static_cast<char*>(nullptr));
    // Leaves a failed exec without running the test program's exit handlers in the child.
    _exit(127);
  }
  close(input[0]);
  // The unlock password creates the login keyring on first use.
  const std::string password = "test";
  if (write(input[1], password.data(), password.size()) < 0) {
    close(input[1]);
    throw std::runtime_error("keyring password not written");
  }
  // The end of input marks the end of the password, which is sent without a newline.
  close(input[1]);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!secrets_service_owned()) {
    if (std::chrono::steady_clock::now() > give_up) throw std::runtime_error("no keyring");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

KeyringDaemon::~KeyringDaemon() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace velmoria::testing
