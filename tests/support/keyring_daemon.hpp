#pragma once

#include <sys/types.h>

namespace velmoria::testing {

// gnome-keyring's Secret Service on the current session bus, its login keyring created and
// unlocked under the current HOME; stopped on destruction.
class KeyringDaemon {
 public:
  KeyringDaemon();
  ~KeyringDaemon();
  KeyringDaemon(const KeyringDaemon&) = delete;
  KeyringDaemon& operator=(const KeyringDaemon&) = delete;

 private:
  pid_t pid_ = -1;
};

}  // namespace velmoria::testing
