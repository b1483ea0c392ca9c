#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixture/shell_harness.hpp"
#include "fixture/test_context.hpp"
#include "shell/application.hpp"
#include "shell/plugins.hpp"
#include "support/dbus_session.hpp"

namespace velmoria {
namespace {

using nlohmann::json;
using testing::AssetFiles;
using testing::AssetFixture;
using testing::page_with_script;
using testing::PageHarness;

// GDBus checks each incoming call against these signatures and refuses one that does not match, so
// on_call can read its arguments by position. The replies must match too: one `u` for Notify and
// nothing for CloseNotification.
constexpr const char* INTERFACE_XML = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
  </interface>
</node>)";

// A notification server on the private session bus, on a connection of its own.
class NotificationServer {
 public:
  NotificationServer()
      : connection_(testing::connect_to_bus(std::getenv("DBUS_SESSION_BUS_ADDRESS"))) {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(INTERFACE_XML, nullptr);
    static const GDBusInterfaceVTable VTABLE{&NotificationServer::on_call, nullptr, nullptr, {}};
    registration_ =
        g_dbus_connection_register_object(connection_, "/org/freedesktop/Notifications",
                                          node->interfaces[0], &VTABLE, this, nullptr, nullptr);
    // The registration holds its own reference to the interface description, so the parsed tree
    // can go now.
    g_dbus_node_info_unref(node);
    // The name is requested only after the object is registered, so a client that finds the name
    // also finds something answering at the path.
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply != nullptr) g_variant_unref(reply);
  }
  ~NotificationServer() {
    // The registration carries `this` as its user data, so it ends before the object does.
    g_dbus_connection_unregister_object(connection_, registration_);
    g_object_unref(connection_);
  }

  // One [app, summary, body] entry for each Notify, in order of arrival. An entry's position
  // counted from 1 is the id the caller was given.
  json shown = json::array();
  json closed = json::array();

 private:
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                      const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                      gpointer data) {
    auto* self = static_cast<NotificationServer*>(data);
    if (g_strcmp0(method, "Notify") == 0) {
      const gchar* app = nullptr;
      const gchar* summary = nullptr;
      const gchar* body = nullptr;
      // `&s` borrows the text from `parameters` without copying it. The JSON entry made below
      // copies it, so nothing points into the message once the call is answered. Children 3 and 4
      // are the summary and body, after the `u` and the second `s`.
      g_variant_get_child(parameters, 0, "&s", &app);
      g_variant_get_child(parameters, 3, "&s", &summary);
      g_variant_get_child(parameters, 4, "&s", &body);
      self->shown.push_back({app, summary, body});
      // The size is taken after the push, so the first notification gets id 1 and the second id 2.
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(u)", static_cast<guint32>(self->shown.size())));
    } else {
      // The interface declares just two methods, so any other call that gets here is
      // CloseNotification with its single `u`.
      guint32 id = 0;
      g_variant_get(parameters, "(u)", &id);
      self->closed.push_back(id);
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
  }

  GDBusConnection* connection_ = nullptr;
  guint registration_ = 0;
};

TEST(Notifications, ThePageNotificationObjectAndCommandsReachTheDesktopService) {
  testing::use_test_display();
  NotificationServer server;
  // The order of the calls matters: the active list is read before id 1 is removed, so it still
  // holds both notifications. The last notify lacks its options and must fail without reaching the
  // server.
  const AssetFixture assets(AssetFiles{{"/index.html", page_with_script(R"JS(
(async () => {
  await sleep(100);
  const results = { permission: Notification.permission };
  results.requested = await Notification.requestPermission();
  new Notification("Hello", { body: "from the page" });
  results.notify = await call("plugin:notification|notify", { options: { title: "Second" } });
  results.active = await call("plugin:notification|get_active", {});
  results.removed = await call("plugin:notification|remove_active", { notifications: [{ id: 1 }] });
  results.pending = await call("plugin:notification|get_pending", {});
  results.bad = await call("plugin:notification|notify", {});
  await report(results);
  await finish();
})();
)JS")}});
  PageHarness harness;
  auto app = ApplicationBuilder()
                 .invoke_handler(harness.handler())
                 .plugin(notification_plugin())
                 .build(testing::test_context(assets));
  ASSERT_TRUE(app);
  EXPECT_EQ(harness.run(*app), 0);

  ASSERT_EQ(harness.reports.size(), 1u);
  // `call` wraps each outcome as ok or err, so a refused command is reported like the others
  // instead of ending the script.
  EXPECT_EQ(harness.reports[0], json::parse(R"({
    "permission": "granted",
    "requested": "granted",
    "notify": {"ok": null},
    "active": {"ok": [{"id": 1, "title": "Hello", "body": "from the page"},
                     {"id": 2, "title": "Second", "body": ""}]},
    "removed": {"ok": null},
    "pending": {"ok": []},
    "bad": {"err": "invalid args `options` for command `notify`: command notify missing required key options"}
  })"));
  // Two entries for three notify attempts, as the bad one was stopped earlier. A missing body
  // arrives as empty text.
  EXPECT_EQ(server.shown, json::parse(R"([["ShellTest", "Hello", "from the page"],
                                           ["ShellTest", "Second", ""]])"));
  EXPECT_EQ(server.closed, json::array({1}));
}

}  // namespace
}  // namespace velmoria
