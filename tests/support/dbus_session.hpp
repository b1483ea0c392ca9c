#pragma once

#include <gio/gio.h>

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

// A connection of its own to the message bus at `address`, authenticated and registered with the
// bus as GDBus makes its session connection; the caller owns it. Throws std::runtime_error with
// the bus's reason when it cannot connect.
GDBusConnection* connect_to_bus(const std::string& address);

}  // namespace velmoria::testing
