#pragma once

#include <optional>
#include <string>

#include <sys/types.h>

#include "support/scoped_env.hpp"

namespace velmoria::testing {

// A private session bus (dbus-daemon with private_bus.conf, which starts no service on demand)
// for the test program, stopped on destruction. DBUS_SESSION_BUS_ADDRESS names it while it lives,
// so every client started afterwards (GDBus, libsecret, an indicator) talks to it and never to the
// desktop's bus.
class DbusSession {
 public:
  DbusSession();
  ~DbusSession();
  DbusSession(const DbusSession&) = delete;
  DbusSession& operator=(const DbusSession&) = delete;

  const std::string& address() const { return address_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
  std::optional<ScopedEnv> bus_address_;
};

// One private session bus for the rest of the test program, started at the first call: GDBus and
// libsecret keep their connection to the session bus until the process ends. Its address.
const std::string& shared_session_bus();

}  // namespace velmoria::testing
