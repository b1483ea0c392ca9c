/*
 * Runs a private dbus-daemon and makes it the session bus of this process. The constructor waits
 * for the daemon's address before it sets the environment variable, so clients that look there
 * find a bus that is ready. connect_to_bus works from the address it is given.
 */
#include "support/dbus_session.hpp"

#include <memory>
#include <stdexcept>

#include "support/ready_line_process.hpp"

namespace velmoria::testing {

DbusSession::DbusSession() {
  // The daemon prints its address once it accepts connections.
  const ReadyProcess started = start_ready_line_process([](const std::string& fd) {
    // Without forking, the daemon stays the direct child, so pid_ is the process that stop_process
    // can signal and wait for.
    return std::vector<std::string>{"dbus-daemon", "--config-file=" VELMORIA_PRIVATE_BUS_CONFIG,
                                    "--print-address=" + fd, "--nofork"};
  });
  pid_ = started.pid;
  address_ = started.line;
  bus_address_.emplace("DBUS_SESSION_BUS_ADDRESS", address_);
}

DbusSession::~DbusSession() {
  // The variable is reset first, so that it does not name a stopped bus.
  bus_address_.reset();
  stop_process(pid_);
}

const std::string& shared_session_bus() {
  // If the constructor throws, the static stays unset and the next call tries again.
  static const auto bus = std::make_unique<DbusSession>();
  return bus->address();
}

GDBusConnection* connect_to_bus(const std::string& address) {
  GError* error = nullptr;
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (connection == nullptr) {
    const std::string message = "cannot connect to the bus at " + address + ": " + error->message;
    g_error_free(error);
    throw std::runtime_error(message);
  }
  return connection;
}

}  // namespace velmoria::testing
