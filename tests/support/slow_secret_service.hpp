#pragma once

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "support/threaded_bus_service.hpp"

namespace velmoria::testing {

// A Secret Service (org.freedesktop.secrets) on the session bus at `bus_address`, served from a
// thread of its own, that keeps one password and does just what libsecret's password lookup
// asks: a plain session, a search that finds the item, its secret. Like a keyring waiting for
// the user to unlock it, it holds every secret reply until release(). Throws
// std::runtime_error when it cannot take the name within 10 s.
class SlowSecretService {
 public:
  SlowSecretService(const std::string& bus_address, std::string password);
  ~SlowSecretService();
  SlowSecretService(const SlowSecretService&) = delete;
  SlowSecretService& operator=(const SlowSecretService&) = delete;

  // True once a secret reply is being held; false on timeout.
  bool wait_for_held_reply(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Sends the held replies, and every later one at once.
  void release();
  // Leaves the bus without sending the held replies, as a keyring that crashes would.
  void vanish();

  // Called on the service's thread.
  void secrets_requested(GDBusMethodInvocation* invocation);

 private:
  void send_secrets(GDBusMethodInvocation* invocation);

  const std::string password_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  std::vector<GDBusMethodInvocation*> held_;
  // Last: it calls in as soon as it is built, and its thread ends before the rest goes.
  ThreadedBusService service_;
};

}  // namespace velmoria::testing
