#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "support/threaded_bus_service.hpp"

namespace velmoria::testing {

// Where a registered status-notifier item lives on the bus.
struct NotifierItem {
  std::string bus_name;
  std::string object_path;
};

// A minimal org.kde.StatusNotifierWatcher on the given bus, served from a thread of its own:
// it accepts item registrations and says that a host is registered.
class StatusNotifierWatcher {
 public:
  explicit StatusNotifierWatcher(const std::string& bus_address);
  StatusNotifierWatcher(const StatusNotifierWatcher&) = delete;
  StatusNotifierWatcher& operator=(const StatusNotifierWatcher&) = delete;

  // The first item registered, waiting for it; nullopt on timeout.
  std::optional<NotifierItem> wait_for_item(
      std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // The bus connections that have registered an item so far.
  std::set<std::string> item_senders();

  // Called on the watcher's thread.
  void item_registered(const std::string& sender, const std::string& service);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<NotifierItem> item_;
  std::set<std::string> senders_;
  // Last: it calls in as soon as it is built, and its thread ends before the rest goes.
  ThreadedBusService service_;
};

}  // namespace velmoria::testing
