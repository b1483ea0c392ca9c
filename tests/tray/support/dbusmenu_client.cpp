/*
 * Fetches a tray item's menu over D-Bus and turns it into a tree of MenuNode values. The
 * constructor asks the item for its menu's object path, which layout() and click() then call on
 * the same bus name. Ids for click() come from a layout, usually through id_of(), which searches
 * the flattened tree.
 */
#include "dbusmenu_client.hpp"

#include <stdexcept>

#include "support/dbus_session.hpp"
#include "support/eventually.hpp"

namespace velmoria::testing {
namespace {

// Each node is (id, properties, children), and each child is a variant wrapping another such node,
// hence the unwrapping before the recursion. A missing label or type leaves the string empty. The
// "&s" lookups borrow from properties, so the text is copied before that is released.
MenuNode parse_node(GVariant* node) {
  MenuNode out;
  gint32 id = 0;
  GVariant* properties = nullptr;
  GVariant* children = nullptr;
  g_variant_get(node, "(i@a{sv}@av)", &id, &properties, &children);
  out.id = id;
  const gchar* text = nullptr;
  if (g_variant_lookup(properties, "label", "&s", &text)) out.label = text;
  if (g_variant_lookup(properties, "type", "&s", &text)) out.type = text;
  GVariantIter iter;
  g_variant_iter_init(&iter, children);
  GVariant* child = nullptr;
  while ((child = g_variant_iter_next_value(&iter)) != nullptr) {
    GVariant* inner = g_variant_get_variant(child);
    out.children.push_back(parse_node(inner));
    g_variant_unref(inner);
    g_variant_unref(child);
  }
  g_variant_unref(properties);
  g_variant_unref(children);
  return out;
}

void flatten_into(const MenuNode& node, std::vector<const MenuNode*>& out) {
  for (const MenuNode& child : node.children) {
    out.push_back(&child);
    flatten_into(child, out);
  }
}

}  // namespace

DbusMenuClient::DbusMenuClient(const std::string& bus_address, const NotifierItem& item)
    : connection_(connect_to_bus(bus_address)), bus_name_(item.bus_name) {
  GVariant* reply = call(item.object_path, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", "org.kde.StatusNotifierItem", "Menu"), "(v)");
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  menu_path_ = g_variant_get_string(value, nullptr);
  g_variant_unref(value);
  g_variant_unref(reply);
}

DbusMenuClient::~DbusMenuClient() {
  g_object_unref(connection_);
}

// A reply of another type than reply_type counts as a failed call. The caller owns the returned
// reply and must unreference it.
GVariant* DbusMenuClient::call(const std::string& path, const char* interface, const char* method,
                               GVariant* parameters, const char* reply_type) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      connection_, bus_name_.c_str(), path.c_str(), interface, method, parameters,
      G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
  if (reply == nullptr) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error(std::string(method) + " failed: " + message);
  }
  return reply;
}

MenuNode DbusMenuClient::layout() {
  const gchar* names[] = {"label", "type", nullptr};
  const auto get_layout = [&] {
    // Parent 0 is the root of the menu and depth -1 asks for all levels below it.
    return call(menu_path_, "com.canonical.dbusmenu", "GetLayout",
                g_variant_new("(ii^as)", 0, -1, names), "(u(ia{sv}av))");
  };
  // The menu is exported on its own, a moment after the item registers; a host asks again.
  GVariant* reply = nullptr;
  eventually([&] {
    try {
      reply = get_layout();
    } catch (const std::runtime_error&) {
    }
    return reply != nullptr;
  });
  // The polling swallowed its errors, so one last call lets the failure reach the test, or
  // succeeds after all.
  if (reply == nullptr) reply = get_layout();  // throws with the bus's own error
  // Child 0 of the reply is the layout's revision; the root node is child 1.
  GVariant* root = g_variant_get_child_value(reply, 1);
  MenuNode node = parse_node(root);
  g_variant_unref(root);
  g_variant_unref(reply);
  return node;
}

void DbusMenuClient::click(int id) {
  GVariant* reply = call(menu_path_, "com.canonical.dbusmenu", "Event",
                         g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u), "()");
  g_variant_unref(reply);
}

// The root itself is left out: a root with A, which contains B, and then C gives A, B, C. The
// pointers lead into root, so it must outlive the result and stay unchanged.
std::vector<const MenuNode*> flatten(const MenuNode& root) {
  std::vector<const MenuNode*> out;
  flatten_into(root, out);
  return out;
}

// With duplicate labels the first in menu order wins.
int id_of(const MenuNode& root, const std::string& label) {
  for (const MenuNode* node : flatten(root)) {
    if (node->label == label) return node->id;
  }
  throw std::runtime_error("no menu entry " + label);
}

}  // namespace velmoria::testing
