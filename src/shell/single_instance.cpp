/*
 * Decides whether this process is the application's first instance, and otherwise hands over to
 * the one that is. With a session bus it exports Activate, asks for the name and, if that is
 * taken, calls the owner's Activate; without a bus a file lock decides, and the loser can only
 * report it. The claim owns the connection or the lock, so the first instance must keep it alive
 * for as long as it wants to hold its place.
 */
#include "shell/single_instance.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <exception>
#include <system_error>

#include "core/errno_text.hpp"
#include "core/log.hpp"
#include "shell/paths.hpp"

namespace velmoria {

namespace {

constexpr std::string_view LOG_TARGET = "shell::instance";

constexpr const char* APPLICATION_INTERFACE = "org.freedesktop.Application";
constexpr const char* INTROSPECTION = R"XML(<node>
  <interface name="org.freedesktop.Application">
    <method name="Activate"><arg name="platform_data" type="a{sv}" direction="in"/></method>
  </interface>
</node>)XML";

// Without this flag the bus would queue the process behind the current owner and could give it the
// name later, after it had already deferred.
constexpr guint32 NAME_FLAG_DO_NOT_QUEUE = 4;
constexpr guint32 NAME_REPLY_PRIMARY_OWNER = 1;

// The owner found may end before it answers; the next request then gets the name.
constexpr int CLAIM_ATTEMPTS = 3;

// Takes ownership of the error and frees it, so a caller must not use it afterwards.
std::string take_message(GError* error) {
  std::string text = error != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  return text;
}

// As GApplication derives it: "/" and the identifier with "/" for "." and "_" for "-".
std::string object_path_of(std::string_view identifier) {
  std::string path = "/";
  // "org.example.my-app" becomes "/org/example/my_app". Both processes derive the path this way,
  // which is how a later start finds the first one's object.
  for (char c : identifier) path += c == '.' ? '/' : c == '-' ? '_' : c;
  return path;
}

void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                    GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
  // GDBus has already refused every method the interface does not declare: this is Activate.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // The caller has been answered by now, so neither a slow handler nor one that throws can cost it
  // the reply.
  static_cast<InstanceClaim*>(data)->activate();
}

const GDBusInterfaceVTable VTABLE = {on_method_call, nullptr, nullptr, {}};

// A connection of our own, so that closing it gives the name back at once; empty when there is
// no session bus to reach.
GObjectPtr<GDBusConnection> connect_session_bus() {
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (address == nullptr) return {};
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  g_free(address);
  return GObjectPtr<GDBusConnection>(bus);
}

Result<bool> request_name(GDBusConnection* bus, const std::string& name) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", name.c_str(), NAME_FLAG_DO_NOT_QUEUE), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (reply == nullptr)
    return failure("cannot request the bus name " + name + ": " + take_message(error));
  guint32 code = 0;
  g_variant_get(reply, "(u)", &code);
  g_variant_unref(reply);
  // The connection is new and never queues, so another code means that someone else holds the
  // name.
  return code == NAME_REPLY_PRIMARY_OWNER;
}

// True once the owner has answered; false when it left the bus before it could.
Result<bool> ask_to_activate(GDBusConnection* bus, const std::string& name) {
  GError* error = nullptr;
  // The null builder gives an empty platform_data dictionary. Auto-start is off so that the bus
  // does not launch a service for a name whose owner has just left.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, name.c_str(), object_path_of(name).c_str(), APPLICATION_INTERFACE, "Activate",
      g_variant_new("(a{sv})", nullptr), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr,
      &error);
  if (reply != nullptr) {
    g_variant_unref(reply);
    return true;
  }
  // These errors are taken to mean that the owner left, so the caller may try for the name again.
  // Others, such as a local timeout, end the claim with a failure.
  if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY)) {
    g_error_free(error);
    return false;
  }
  return failure("the running instance did not answer: " + take_message(error));
}

Result<InstanceCheck> claim_on_bus(GObjectPtr<GDBusConnection> bus, std::string_view identifier) {
  const std::string name(identifier);
  // Activate is exported before the name is requested: once the name is ours, another start may
  // call it at once and must find the object there.
  const auto claim = TRY(InstanceClaim::serving(std::move(bus), object_path_of(name)));
  // If the owner quits between the two calls, the first round gets false from both and the second
  // can take the name. Returning Activated drops the claim, which closes this connection.
  for (int attempt = 0; attempt < CLAIM_ATTEMPTS; ++attempt) {
    const bool owned = TRY(request_name(claim->bus(), name));
    if (owned) return InstanceCheck{InstanceRole::First, claim, {}};
    const bool answered = TRY(ask_to_activate(claim->bus(), name));
    if (answered) return InstanceCheck{InstanceRole::Activated, nullptr, {}};
  }
  return failure("the bus name " + name + " stays held by owners that leave without answering");
}

Result<InstanceCheck> claim_lock(std::string_view identifier) {
  const std::filesystem::path dir = app_data_dir(identifier);
  InstanceCheck check;
  check.lock_file = dir / INSTANCE_LOCK_FILE;
  std::error_code ignored;
  // An error here is not reported by itself; if the directory is unusable, the open below fails
  // and gives the reason.
  std::filesystem::create_directories(dir, ignored);
  // Close-on-exec: a child that outlives us (a browser opened from the page) must not keep it.
  UniqueFd lock(::open(check.lock_file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644));
  if (!lock.valid()) {
    // Saved at once, because building the message could change errno.
    const int error_number = errno;
    return failure("cannot open " + check.lock_file.string() + ": " + errno_text(error_number));
  }
  // The lock marks a running instance, not the file, which stays behind after a run. LOCK_NB makes
  // a held lock fail with EWOULDBLOCK instead of waiting, and that case is an answer, not an
  // error.
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    const int error_number = errno;
    if (error_number != EWOULDBLOCK) {
      return failure("cannot lock " + check.lock_file.string() + ": " + errno_text(error_number));
    }
    check.role = InstanceRole::LockedOut;
    return check;
  }
  check.claim = std::make_shared<InstanceClaim>(std::move(lock));
  return check;
}

}  // namespace

Result<std::shared_ptr<InstanceClaim>> InstanceClaim::serving(GObjectPtr<GDBusConnection> bus,
                                                              const std::string& object_path) {
  std::shared_ptr<InstanceClaim> claim(new InstanceClaim());
  claim->bus_ = std::move(bus);
  GError* error = nullptr;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(INTROSPECTION, &error);
  if (node == nullptr) return failure(take_message(error));
  // GDBus keeps the bare claim pointer without owning it, so the destructor has to unregister the
  // object before the claim goes.
  claim->object_id_ =
      g_dbus_connection_register_object(claim->bus_.get(), object_path.c_str(), node->interfaces[0],
                                        &VTABLE, claim.get(), nullptr, &error);
  g_dbus_node_info_unref(node);
  if (claim->object_id_ == 0) return failure(take_message(error));
  return claim;
}

InstanceClaim::~InstanceClaim() {
  // A claim made from a lock has no bus and nothing to unregister.
  if (!bus_) return;
  if (object_id_ != 0) g_dbus_connection_unregister_object(bus_.get(), object_id_);
  g_dbus_connection_close_sync(bus_.get(), nullptr, nullptr);
}

void InstanceClaim::on_activate(std::function<void()> handler) {
  handler_ = std::move(handler);
  // pending_ is a flag, not a count: several activations before the handler is set lead to one
  // call.
  if (pending_) {
    pending_ = false;
    activate();
  }
}

void InstanceClaim::activate() {
  if (!handler_) {
    pending_ = true;
    return;
  }
  // The call comes from GLib's C code, which an exception must not unwind through.
  try {
    handler_();
  } catch (const std::exception& error) {
    log_error(LOG_TARGET, std::string("activation failed: ") + error.what());
  }
}

Result<InstanceCheck> claim_single_instance(std::string_view identifier) {
  const std::string name(identifier);
  // A unique name such as ":1.42" is valid but assigned by the bus, so it cannot be requested. The
  // check also applies when the lock is used.
  if (!g_dbus_is_name(name.c_str()) || g_dbus_is_unique_name(name.c_str())) {
    return failure("`" + name + "` is not a well-known bus name");
  }
  auto bus = connect_session_bus();
  if (!bus) return claim_lock(identifier);
  return claim_on_bus(std::move(bus), identifier);
}

}  // namespace velmoria
