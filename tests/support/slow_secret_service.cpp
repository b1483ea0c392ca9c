/*
 * Answers the D-Bus calls of a password lookup and parks the one that asks for the secret.
 * on_method runs on the service's thread and passes GetSecrets to secrets_requested(), which
 * either replies or stores the invocation in held_; release() later answers what is stored. mutex_
 * guards released_ and held_ between that thread and the test's, and changed_ wakes a test waiting
 * for a held reply. An invocation is used up by its answer, so held_ contains only unanswered
 * ones.
 */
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
    // The ^ao format reads string arrays up to their null entry, so both need one, even the empty
    // list of locked items.
    const gchar* found[] = {ITEM_PATH, nullptr};
    const gchar* none[] = {nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^ao^ao)", found, none));
  } else {
    // GDBus refuses methods that the introspection XML doesn't declare, so only GetSecrets gets
    // here. A method added to the XML needs a branch of its own above.
    static_cast<SlowSecretService*>(data)->secrets_requested(invocation);
  }
}

GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                      GError**, gpointer) {
  // Collections is the one declared property, so the name needs no check; the answer is an empty
  // list of object paths.
  return g_variant_new_objv(nullptr, 0);
}

const GDBusInterfaceVTable VTABLE = {on_method, on_property, nullptr, {}};

}  // namespace

SlowSecretService::SlowSecretService(const std::string& bus_address, std::string password)
    : password_(std::move(password)),
      service_(bus_address,
               {"org.freedesktop.secrets", SERVICE_PATH, INTROSPECTION, &VTABLE, this}) {
  if (!service_.owns_name()) throw std::runtime_error("secret service name not taken");
}

SlowSecretService::~SlowSecretService() {
  // Released before the end, so that the next owner (a later test's) finds the name free.
  GVariant* reply = g_dbus_connection_call_sync(
      service_.connection(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
      "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", "org.freedesktop.secrets"),
      nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
  // The reply is null when the call fails, as it does after vanish() has closed the connection.
  if (reply != nullptr) g_variant_unref(reply);
  // The thread must have ended before held_ is walked, since the loop below takes no lock.
  service_.stop();
  for (GDBusMethodInvocation* invocation : held_) g_object_unref(invocation);
}

bool SlowSecretService::wait_for_held_reply(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate looks at held_ itself, so a reply parked before this call counts at once. After
  // release() nothing is parked any more, and the wait runs to its timeout.
  return changed_.wait_for(lock, timeout, [this] { return !held_.empty(); });
}

void SlowSecretService::release() {
  std::vector<GDBusMethodInvocation*> held;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    // Setting the flag and emptying held_ under one lock leaves no gap: a request is either in
    // this batch or sees released_ and answers itself. The swap also keeps the destructor from
    // unreferencing invocations that have been answered.
    held.swap(held_);
  }
  for (GDBusMethodInvocation* invocation : held) send_secrets(invocation);
}

void SlowSecretService::vanish() {
  // The bus answers each caller whose reply is still owed with an error of its own.
  g_dbus_connection_close_sync(service_.connection(), nullptr, nullptr);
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

// Runs on the service's thread for a request after release(), or on the thread that calls
// release() for held ones. It builds one dictionary entry for each requested path, all with the
// same password, and hands the invocation's reference over with the reply.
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
