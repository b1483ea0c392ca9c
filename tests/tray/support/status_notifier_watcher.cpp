/*
 * Stands in for the desktop's tray host on a D-Bus session bus. GDBus calls `on_method` and
 * `on_property` through `VTABLE`; a registration goes on to `item_registered`, which stores it
 * under `mutex_` and wakes `wait_for_item` on the test's thread. The first item registered is the
 * one handed out, while the senders of later ones are still collected.
 */
#include "status_notifier_watcher.hpp"

namespace velmoria::testing {
namespace {

constexpr const char* INTROSPECTION = R"XML(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)XML";

void on_method(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
               const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
               gpointer data) {
  if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
    const gchar* service = nullptr;
    // `&s` borrows the string from `parameters` instead of copying it, so it must not be kept past
    // this call.
    g_variant_get(parameters, "(&s)", &service);
    static_cast<StatusNotifierWatcher*>(data)->item_registered(sender, service);
  }
  // Every method gets this empty reply, as an unanswered call would leave the caller waiting. The
  // item is already stored by then.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                      const gchar* property, GError**, gpointer) {
  if (g_strcmp0(property, "IsStatusNotifierHostRegistered") == 0)
    return g_variant_new_boolean(TRUE);
  if (g_strcmp0(property, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  // The list of registered items is answered as empty, whatever has registered.
  return g_variant_new_strv(nullptr, 0);
}

// No setter is needed, since the introspection data declares each property read-only.
const GDBusInterfaceVTable VTABLE = {on_method, on_property, nullptr, {}};

}  // namespace

StatusNotifierWatcher::StatusNotifierWatcher(const std::string& bus_address)
    : service_(bus_address, {"org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                             INTROSPECTION, &VTABLE, this}) {}

// An item registers either an object path or a bus name. From sender `:1.5`, `/a/b` gives
// `{":1.5", "/a/b"}`, while `org.x.Item` gives `{"org.x.Item", "/StatusNotifierItem"}`.
void StatusNotifierWatcher::item_registered(const std::string& sender, const std::string& service) {
  std::lock_guard<std::mutex> lock(mutex_);
  senders_.insert(sender);
  if (item_) return;
  if (!service.empty() && service[0] == '/') {
    item_ = NotifierItem{sender, service};
  } else {
    item_ = NotifierItem{service, "/StatusNotifierItem"};
  }
  changed_.notify_all();
}

std::set<std::string> StatusNotifierWatcher::item_senders() {
  std::lock_guard<std::mutex> lock(mutex_);
  return senders_;
}

std::optional<NotifierItem> StatusNotifierWatcher::wait_for_item(
    std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate also covers an item registered before the wait began; on timeout `item_` is
  // still empty and is returned as nullopt.
  changed_.wait_for(lock, timeout, [this] { return item_.has_value(); });
  return item_;
}

}  // namespace velmoria::testing
