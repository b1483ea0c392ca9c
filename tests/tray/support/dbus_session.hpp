#pragma once

#include <string>

#include <sys/types.h>

namespace velmoria::testing {

// A private D-Bus session bus (dbus-daemon --session), stopped on destruction.
class DbusSession {
 public:
  DbusSession();
  ~DbusSession();
  DbusSession(const DbusSession&) = delete;
  DbusSession& operator=(const DbusSession&) = delete;

  // For DBUS_SESSION_BUS_ADDRESS.
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

}  // namespace velmoria::testing
