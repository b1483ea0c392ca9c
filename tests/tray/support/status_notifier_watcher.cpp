#include "status_notifier_watcher.hpp"

#include <stdexcept>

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
    g_variant_get(parameters, "(&s)", &service);
    static_cast<StatusNotifierWatcher*>(data)->item_registered(sender, service);
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                      const gchar* property, GError**, gpointer) {
  if (g_strcmp0(property, "IsStatusNotifierHostRegistered") == 0)
    return g_variant_new_boolean(TRUE);
  if (g_strcmp0(property, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  return g_variant_new_strv(nullptr, 0);
}

const GDBusInterfaceVTable VTABLE = {on_method, on_property, nullptr, {}};

void on_name_acquired(GDBusConnection*, const gchar*, gpointer data) {
  static_cast<StatusNotifierWatcher*>(data)->name_acquired();
}

}  // namespace

StatusNotifierWatcher::StatusNotifierWatcher(const std::string& bus_address) {
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  g_main_context_push_thread_default(context_);
  GError* error = nullptr;
  connection_ = g_dbus_connection_new_for_address_sync(
      bus_address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (connection_ == nullptr) {
    std::string message = error->message;
    g_error_free(error);
    g_main_context_pop_thread_default(context_);
    throw std::runtime_error("watcher cannot connect: " + message);
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(INTROSPECTION, nullptr);
  object_id_ = g_dbus_connection_register_object(
      connection_, "/StatusNotifierWatcher", node->interfaces[0], &VTABLE, this, nullptr, nullptr);
  g_dbus_node_info_unref(node);
  owner_id_ = g_bus_own_name_on_connection(connection_, "org.kde.StatusNotifierWatcher",
                                           G_BUS_NAME_OWNER_FLAGS_NONE, on_name_acquired, nullptr,
                                           this, nullptr);
  g_main_context_pop_thread_default(context_);
  thread_ = std::thread([this] {
    g_main_context_push_thread_default(context_);
    g_main_loop_run(loop_);
    g_main_context_pop_thread_default(context_);
  });
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, std::chrono::seconds(10), [this] { return owned_; });
}

StatusNotifierWatcher::~StatusNotifierWatcher() {
  g_main_loop_quit(loop_);
  thread_.join();
  g_bus_unown_name(owner_id_);
  g_dbus_connection_unregister_object(connection_, object_id_);
  g_object_unref(connection_);
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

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

void StatusNotifierWatcher::name_acquired() {
  std::lock_guard<std::mutex> lock(mutex_);
  owned_ = true;
  changed_.notify_all();
}

std::set<std::string> StatusNotifierWatcher::item_senders() {
  std::lock_guard<std::mutex> lock(mutex_);
  return senders_;
}

std::optional<NotifierItem> StatusNotifierWatcher::wait_for_item(
    std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, timeout, [this] { return item_.has_value(); });
  return item_;
}

}  // namespace velmoria::testing
