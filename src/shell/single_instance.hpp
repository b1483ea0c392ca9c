#pragma once

#include <gio/gio.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "core/unique_fd.hpp"
#include "shell/gobject_ptr.hpp"

namespace velmoria {

// The lock file of the fallback, in the application's data directory.
inline constexpr std::string_view INSTANCE_LOCK_FILE = "instance.lock";

// This process's hold on being the application's one instance in the user's session: the bus
// name of its identifier on a connection of its own, or, with no session bus, an advisory lock on
// INSTANCE_LOCK_FILE. Both go with the process however it ends. Use it on the thread that made it.
class InstanceClaim {
 public:
  // Answers Activate at `object_path` on `bus`, a connection of its own that the claim closes.
  static Result<std::shared_ptr<InstanceClaim>> serving(GObjectPtr<GDBusConnection> bus,
                                                        const std::string& object_path);
  explicit InstanceClaim(UniqueFd lock) : lock_(std::move(lock)) {}
  ~InstanceClaim();
  InstanceClaim(const InstanceClaim&) = delete;
  InstanceClaim& operator=(const InstanceClaim&) = delete;

  GDBusConnection* bus() const { return bus_.get(); }

  // Called for each later start that deferred to this one. An activation that came before there
  // was a handler is delivered when it is set.
  void on_activate(std::function<void()> handler);
  void activate();

 private:
  InstanceClaim() = default;

  GObjectPtr<GDBusConnection> bus_;
  unsigned object_id_ = 0;
  UniqueFd lock_;
  std::function<void()> handler_;
  bool pending_ = false;
};

enum class InstanceRole {
  First,      // this process holds the claim
  Activated,  // another instance holds the bus name and has been asked to show itself
  LockedOut,  // another instance holds the lock and, with no session bus, cannot be reached
};

struct InstanceCheck {
  InstanceRole role = InstanceRole::First;
  std::shared_ptr<InstanceClaim> claim;  // First only
  std::filesystem::path lock_file;       // set when there was no session bus
};

// Takes the bus name `identifier` on the session bus or, when another process holds it, asks
// that one to activate (org.freedesktop.Application.Activate). With no session bus it takes the
// lock in the data directory of `identifier` instead; a process that finds the lock held changes
// nothing there. Fails when the name or the lock can be neither taken nor found held.
Result<InstanceCheck> claim_single_instance(std::string_view identifier);

}  // namespace velmoria
