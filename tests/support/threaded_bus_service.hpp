#pragma once

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace velmoria::testing {

// The one object a test's D-Bus service offers, and the well-known name it takes.
struct BusObject {
  const char* name;
  const char* path;
  // Introspection XML of the one interface the object implements.
  const char* introspection;
  const GDBusInterfaceVTable* vtable;
  // Handed to the vtable's calls, which run on the service's thread.
  gpointer user_data;
};

// Serves a BusObject on the bus at an address from a main context and a thread of its own, so that
// it answers while the test's threads wait on it. The constructor returns once the name is taken,
// or after 10 s; it throws std::runtime_error when it cannot connect.
class ThreadedBusService {
 public:
  ThreadedBusService(const std::string& bus_address, const BusObject& object);
  ~ThreadedBusService();
  ThreadedBusService(const ThreadedBusService&) = delete;
  ThreadedBusService& operator=(const ThreadedBusService&) = delete;

  bool owns_name();
  GDBusConnection* connection() const { return connection_; }
  // Ends the thread: no call is dispatched after it. The name and the object stay until
  // destruction.
  void stop();

  // Called on the service's thread.
  void name_acquired();

 private:
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  guint object_id_ = 0;
  guint owner_id_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool owned_ = false;
};

}  // namespace velmoria::testing
