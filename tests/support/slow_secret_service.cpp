#include "support/slow_secret_service.hpp"

#include <stdexcept>

namespace velmoria::testing {
namespace {

constexpr const char* SERVICE_PATH = "/org/freedesktop/secrets";
constexpr const char* SESSION_PATH = "/org/freedesktop/secrets/session/1";
constexpr const char* ITEM_PATH = "/org/freedesktop/secrets/collection/test/1";

constexpr const char* INTROSPECTION = R"XML(<node>
  <interface name="org.freedesktop.Secret.Service">
    <method name="OpenSession">
      <arg name="algorithm" type="s" direction="in"/>
      <arg name="input" type="v" direction="in"/>
      <arg name="output" type="v" direction="out"/>
      <arg name="result" type="o" direction="out"/>
    </method>
    <method name="SearchItems">
      <arg name="attributes" type="a{ss}" direction="in"/>
      <arg name="unlocked" type="ao" direction="out"/>
      <arg name="locked" type="ao" direction="out"/>
    </method>
    <method name="GetSecrets">
      <arg name="items" type="ao" direction="in"/>
      <arg name="session" type="o" direction="in"/>
      <arg name="secrets" type="a{o(oayays)}" direction="out"/>
    </method>
    <property name="Collections" type="ao" access="read"/>
  </interface>
</node>)XML";

void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  if (g_strcmp0(method, "OpenSession") == 0) {
    const gchar* algorithm = nullptr;
    g_variant_get(parameters, "(&sv)", &algorithm, nullptr);
    if (g_strcmp0(algorithm, "plain") != 0) {
      // libsecret then falls back to a plain session.
      g_dbus_method_invocation_return_dbus_error(
          invocation, "org.freedesktop.DBus.Error.NotSupported", "only plain sessions");
      return;
    }
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(vo)", g_variant_new_string(""), SESSION_PATH));
  } else if (g_strcmp0(method, "SearchItems") == 0) {
    const gchar* found[] = {ITEM_PATH, nullptr};
    const gchar* none[] = {nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^ao^ao)", found, none));
  } else {
    static_cast<SlowSecretService*>(data)->secrets_requested(invocation);
  }
}

GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                      GError**, gpointer) {
  return g_variant_new_objv(nullptr, 0);
}

const GDBusInterfaceVTable VTABLE = {on_method, on_property, nullptr, {}};

void on_name_acquired(GDBusConnection*, const gchar*, gpointer data) {
  static_cast<SlowSecretService*>(data)->name_acquired();
}

std::runtime_error connect_error(GError* error) {
  std::string message = std::string("secret service cannot connect: ") + error->message;
  g_error_free(error);
  return std::runtime_error(message);
}

}  // namespace

SlowSecretService::SlowSecretService(const std::string& bus_address, std::string password)
    : password_(std::move(password)) {
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  // Method calls are dispatched to the context that is the thread's default at registration.
  g_main_context_push_thread_default(context_);
  GError* error = nullptr;
  connection_ = g_dbus_connection_new_for_address_sync(
      bus_address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (connection_ != nullptr) {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(INTROSPECTION, nullptr);
    object_id_ = g_dbus_connection_register_object(connection_, SERVICE_PATH, node->interfaces[0],
                                                   &VTABLE, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    // Queued behind an owner that is still leaving (the keyring of an earlier test).
    owner_id_ = g_bus_own_name_on_connection(connection_, "org.freedesktop.secrets",
                                             G_BUS_NAME_OWNER_FLAGS_NONE, on_name_acquired, nullptr,
                                             this, nullptr);
  }
  g_main_context_pop_thread_default(context_);
  if (connection_ == nullptr) throw connect_error(error);

  thread_ = std::thread([this] {
    g_main_context_push_thread_default(context_);
    g_main_loop_run(loop_);
    g_main_context_pop_thread_default(context_);
  });
  std::unique_lock<std::mutex> lock(mutex_);
  if (!changed_.wait_for(lock, std::chrono::seconds(10), [this] { return owned_; })) {
    lock.unlock();
    stop();
    throw std::runtime_error("secret service name not taken");
  }
}

SlowSecretService::~SlowSecretService() {
  // Released before the end, so that the next owner (a later test's) finds the name free.
  GVariant* reply = g_dbus_connection_call_sync(
      connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "ReleaseName", g_variant_new("(s)", "org.freedesktop.secrets"), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
  if (reply != nullptr) g_variant_unref(reply);
  stop();
}

void SlowSecretService::stop() {
  // Through the loop's own context: a quit before the loop has begun to run would be lost.
  g_main_context_invoke(
      context_,
      [](gpointer loop) {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      loop_);
  if (thread_.joinable()) thread_.join();
  for (GDBusMethodInvocation* invocation : held_) g_object_unref(invocation);
  g_bus_unown_name(owner_id_);
  g_dbus_connection_unregister_object(connection_, object_id_);
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

void SlowSecretService::name_acquired() {
  std::lock_guard<std::mutex> lock(mutex_);
  owned_ = true;
  changed_.notify_all();
}

bool SlowSecretService::wait_for_held_reply(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return !held_.empty(); });
}

void SlowSecretService::release() {
  std::vector<GDBusMethodInvocation*> held;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    held.swap(held_);
  }
  for (GDBusMethodInvocation* invocation : held) send_secrets(invocation);
}

void SlowSecretService::vanish() {
  // The bus answers each caller whose reply is still owed with an error of its own.
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
}

void SlowSecretService::secrets_requested(GDBusMethodInvocation* invocation) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!released_) {
      held_.push_back(invocation);
      changed_.notify_all();
      return;
    }
  }
  send_secrets(invocation);
}

void SlowSecretService::send_secrets(GDBusMethodInvocation* invocation) {
  GVariantIter* items = nullptr;
  g_variant_get(g_dbus_method_invocation_get_parameters(invocation), "(aoo)", &items, nullptr);
  GVariantBuilder secrets;
  g_variant_builder_init(&secrets, G_VARIANT_TYPE("a{o(oayays)}"));
  const gchar* item = nullptr;
  while (g_variant_iter_next(items, "&o", &item)) {
    g_variant_builder_add(
        &secrets, "{o(o@ay@ays)}", item, SESSION_PATH,
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password_.data(), password_.size(), 1),
        "text/plain");
  }
  g_variant_iter_free(items);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(a{o(oayays)})", &secrets));
}

}  // namespace velmoria::testing
