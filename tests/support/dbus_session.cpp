#include "support/dbus_session.hpp"

#include <memory>

#include "support/ready_line_process.hpp"

namespace velmoria::testing {

DbusSession::DbusSession() {
  // The daemon prints its address once it accepts connections.
  const ReadyProcess started = start_ready_line_process([](const std::string& fd) {
    return std::vector<std::string>{"dbus-daemon", "--config-file=" VELMORIA_PRIVATE_BUS_CONFIG,
                                    "--print-address=" + fd, "--nofork"};
  });
  pid_ = started.pid;
  address_ = started.line;
  bus_address_.emplace("DBUS_SESSION_BUS_ADDRESS", address_);
}

DbusSession::~DbusSession() {
  bus_address_.reset();
  stop_process(pid_);
}

const std::string& shared_session_bus() {
  static const auto bus = std::make_unique<DbusSession>();
  return bus->address();
}

}  // namespace velmoria::testing
