/*
 * Answers the page's notification commands by talking to the desktop's notification service over
 * the session D-Bus. Commands enter through invoke_notification, which settles most messages at
 * once; notify, show and batch go through notify_many and are settled when the last send has
 * finished. The handler and the sends in flight share one NotificationCenter, which connects to
 * the bus when a send first needs it. Ids enter its map of open notifications when the service
 * replies, and leave it when the service reports a closing or the page removes them.
 */
#include <gio/gio.h>

#include <map>
#include <memory>

#include "shell/application.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/plugin_args.hpp"
#include "shell/plugins.hpp"

namespace velmoria {

namespace {

using Json = nlohmann::json;

constexpr const char* BUS_NAME = "org.freedesktop.Notifications";
constexpr const char* OBJECT_PATH = "/org/freedesktop/Notifications";
constexpr const char* INTERFACE = "org.freedesktop.Notifications";

// What the plug-in keeps between calls: the shown notifications still open, the channels the
// page declared, and the number of its next listener registration. Action types and listeners
// are accepted but nothing here ever acts on them.
struct NotificationCenter {
  // Null until a send has connected; close_notification takes that to mean there is nothing to
  // close.
  GObjectPtr<GDBusConnection> bus;
  guint closed_subscription = 0;
  // The page's options under the id the server gave, added only once the server has replied.
  std::map<std::uint32_t, Json> active;
  std::vector<Json> channels;
  std::int64_t next_listener = 1;

  // The subscription holds a bare pointer to this object, so it has to end here; a later signal
  // would otherwise reach freed memory.
  ~NotificationCenter() {
    if (bus && closed_subscription != 0)
      g_dbus_connection_signal_unsubscribe(bus.get(), closed_subscription);
  }
};

void on_closed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
               GVariant* parameters, gpointer data) {
  guint32 id = 0;
  guint32 reason = 0;
  // The format has to describe the whole tuple, so the reason is read although only the id is
  // used. An id that is not in the map erases nothing.
  g_variant_get(parameters, "(uu)", &id, &reason);
  static_cast<NotificationCenter*>(data)->active.erase(id);
}

// Connects on the first call, blocking until the bus answers, and afterwards returns the same
// connection. The pointer is borrowed from the center. A failed attempt leaves the center
// unchanged, so the next send tries again.
Result<GDBusConnection*> session_bus(NotificationCenter& center) {
  if (center.bus) return center.bus.get();
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::string text = std::string("Failed to reach the session bus: ") + error->message;
    g_error_free(error);
    return failure(text);
  }
  // g_bus_get_sync returns a reference the caller owns, which GObjectPtr takes over without adding
  // another.
  center.bus = GObjectPtr<GDBusConnection>(bus);
  center.closed_subscription = g_dbus_connection_signal_subscribe(
      bus, BUS_NAME, INTERFACE, "NotificationClosed", OBJECT_PATH, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, on_closed, &center, nullptr);
  return bus;
}

// A missing member and one that is not a string both give empty text, so {"title": 5} has an empty
// title. The same holds when options is not an object, because find then returns end().
std::string text_member(const Json& options, const char* key) {
  const auto found = options.find(key);
  return found != options.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Calls back with the server's id, or a failure text.
void send_notification(const std::shared_ptr<NotificationCenter>& center,
                       const std::string& app_name, const Json& options,
                       std::function<void(Result<std::uint32_t>)> done) {
  auto bus = session_bus(*center);
  // Here done runs before this function returns; on the other path it runs later, from the main
  // loop. Callers must cope with both.
  if (!bus) {
    done(failure(bus.error()));
    return;
  }
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  // Id 0 replaces no earlier notification, and -1 leaves the timeout to the server. g_variant_new
  // copies the strings, so the temporaries may die afterwards, and it uses up both builders, which
  // are empty. The tuple is floating, and the D-Bus call takes it over.
  GVariant* parameters =
      g_variant_new("(susssasa{sv}i)", app_name.c_str(), 0u, text_member(options, "icon").c_str(),
                    text_member(options, "title").c_str(), text_member(options, "body").c_str(),
                    &actions, &hints, -1);
  // Carries what the reply needs beyond the end of this function. Its shared pointer keeps the
  // center alive until the reply, even if the plug-in has let go of it.
  struct Pending {
    std::shared_ptr<NotificationCenter> center;
    Json options;
    std::function<void(Result<std::uint32_t>)> done;
  };
  g_dbus_connection_call(
      *bus, BUS_NAME, OBJECT_PATH, INTERFACE, "Notify", parameters, G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Taken over first, so that both ways out free it.
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply == nullptr) {
          std::string text = std::string("Failed to show notification: ") + error->message;
          g_error_free(error);
          pending->done(failure(text));
          return;
        }
        guint32 id = 0;
        g_variant_get(reply, "(u)", &id);
        g_variant_unref(reply);
        // Stored before done runs, so a page that asks for the active notifications once its call
        // resolves finds this one.
        pending->center->active[id] = pending->options;
        pending->done(id);
      },
      new Pending{center, options, std::move(done)});
}

// Drops the entry at once instead of waiting for the service; no callback is given, so the reply
// is not looked at. The closing signal that may follow finds nothing left to erase.
void close_notification(NotificationCenter& center, std::uint32_t id) {
  if (!center.bus) return;
  g_dbus_connection_call(center.bus.get(), BUS_NAME, OBJECT_PATH, INTERFACE, "CloseNotification",
                         g_variant_new("(u)", id), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                         nullptr, nullptr);
  center.active.erase(id);
}

void notify_many(const std::shared_ptr<NotificationCenter>& center, const std::string& app_name,
                 const std::vector<Json>& list, const InvokeMessage& message) {
  // Without a send no callback would run, and the message would stay unanswered.
  if (list.empty()) {
    resolve_json(message, nullptr);
    return;
  }
  struct Batch {
    std::size_t left;
    std::optional<std::string> error;
  };
  // Holds the full count before the first send, because a send can finish inside the loop.
  // Counting up as sends start would let an early failure settle the message too soon.
  auto batch = std::make_shared<Batch>(Batch{list.size(), std::nullopt});
  for (const Json& options : list) {
    send_notification(center, app_name, options, [batch, message](Result<std::uint32_t> sent) {
      // Keeps the first error but waits for the rest, so the message is settled exactly once. With
      // three sends of which the second fails, left goes 3, 2, 1, 0 and the message is then
      // rejected with that error, though the other two are shown.
      if (!sent && !batch->error) batch->error = sent.error();
      if (--batch->left > 0) return;
      if (batch->error) {
        reject_text(message, *batch->error);
      } else {
        resolve_json(message, nullptr);
      }
    });
  }
}

Result<std::vector<Json>> list_arg(const InvokeMessage& message, std::string_view key) {
  const Json list = TRY(json_arg(message, key));
  if (!list.is_array())
    return failure("invalid args `" + std::string(key) + "`: expected a sequence");
  return std::vector<Json>(list.begin(), list.end());
}

// Takes either a bare id or an object holding one: 7 and {"id": 7} both give 7, while "7", -1 and
// {} give nullopt.
std::optional<std::uint32_t> notification_id(const Json& item) {
  const Json* id = &item;
  if (item.is_object()) {
    const auto found = item.find("id");
    if (found == item.end()) return std::nullopt;
    id = &*found;
  }
  if (!id->is_number_integer() || id->get<std::int64_t>() < 0) return std::nullopt;
  return static_cast<std::uint32_t>(id->get<std::int64_t>());
}

// Returns false only for a command it does not know. A known one returns true even when its
// arguments are rejected, since its message has been settled or will be by the sends.
bool invoke_notification(const std::shared_ptr<NotificationCenter>& center,
                         std::string_view command, InvokeMessage& message, Application& app) {
  const std::string& app_name = app.context().config.product_name;
  // The desktop's notification service needs no permission.
  if (command == "is_permission_granted") {
    resolve_json(message, true);
  } else if (command == "request_permission" || command == "permission_state") {
    resolve_json(message, "granted");
  } else if (command == "check_permissions") {
    resolve_json(message, Json{{"display", "granted"}});
  } else if (command == "notify" || command == "show") {
    auto options = json_arg(message, "options");
    if (!options || !options->is_object()) {
      reject_text(message, options ? "invalid args `options`: expected a map" : options.error());
    } else {
      // A single notification is a batch of one and is answered the same way.
      notify_many(center, app_name, {*options}, message);
    }
  } else if (command == "batch") {
    auto list = list_arg(message, "notifications");
    if (!list) {
      reject_text(message, list.error());
    } else {
      notify_many(center, app_name, *list, message);
    }
  } else if (command == "cancel" || command == "get_pending") {
    // Nothing is scheduled for later on this desktop.
    resolve_json(message, command == "cancel" ? Json(nullptr) : Json::array());
  } else if (command == "get_active") {
    Json active = Json::array();
    for (const auto& [id, options] : center->active) {
      active.push_back(Json{{"id", id},
                            {"title", text_member(options, "title")},
                            {"body", text_member(options, "body")}});
    }
    resolve_json(message, active);
  } else if (command == "remove_active") {
    auto list = list_arg(message, "notifications");
    if (!list) {
      reject_text(message, list.error());
    } else {
      for (const Json& item : *list) {
        // Items without a usable id are skipped, and the command still resolves.
        if (auto id = notification_id(item)) close_notification(*center, *id);
      }
      resolve_json(message, nullptr);
    }
  } else if (command == "create_channel") {
    auto id = string_arg(message, "id");
    if (!id) {
      reject_text(message, id.error());
    } else {
      // Declaring a channel again replaces the earlier one with that id and moves it to the end of
      // the list.
      std::erase_if(center->channels, [&](const Json& c) { return c.value("id", "") == *id; });
      center->channels.push_back(std::get<Json>(message.payload));
      resolve_json(message, nullptr);
    }
  } else if (command == "delete_channel") {
    auto id = string_arg(message, "id");
    if (!id) {
      reject_text(message, id.error());
    } else {
      // An unknown id removes nothing and still resolves.
      std::erase_if(center->channels, [&](const Json& c) { return c.value("id", "") == *id; });
      resolve_json(message, nullptr);
    }
  } else if (command == "list_channels") {
    resolve_json(message, Json(center->channels));
  } else if (command == "register_action_types") {
    auto types = json_arg(message, "types");
    if (!types) {
      reject_text(message, types.error());
    } else {
      resolve_json(message, nullptr);
    }
  } else if (command == "register_listener") {
    auto event = string_arg(message, "event");
    if (!event) {
      reject_text(message, event.error());
    } else {
      resolve_json(message, center->next_listener++);
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace

Plugin notification_plugin() {
  // The handler's copy of this pointer keeps the state from one command to the next.
  auto center = std::make_shared<NotificationCenter>();
  return Plugin{"notification", nullptr,
                [center](std::string_view command, InvokeMessage& message, Application& app) {
                  return invoke_notification(center, command, message, app);
                }};
}

}  // namespace velmoria
