#pragma once

#include <sys/types.h>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace velmoria::testing {

// gnome-keyring's Secret Service on the current session bus, its login keyring created and
// unlocked in a fresh directory that HOME and XDG_RUNTIME_DIR name while it lives; stopped on
// destruction.
class KeyringDaemon {
 public:
  KeyringDaemon();
  ~KeyringDaemon();
  KeyringDaemon(const KeyringDaemon&) = delete;
  KeyringDaemon& operator=(const KeyringDaemon&) = delete;

 private:
  TempDir home_;
  ScopedEnv home_env_{"HOME", home_.path().string()};
  ScopedEnv runtime_env_{"XDG_RUNTIME_DIR", home_.path().string()};
  pid_t pid_ = -1;
};

}  // namespace velmoria::testing
