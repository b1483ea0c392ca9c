/*
 * Lists the built-in modules and implements the small ones. Each module is a Plugin whose invoke
 * function gets the part of the command after "|" and returns true once it has dealt with the
 * message, even with an error. It returns false for an unknown command and leaves the message
 * unanswered, so that the dispatcher can reject it.
 */
#include "shell/detail/core_modules.hpp"

#include "shell/application.hpp"
#include "shell/detail/application_state.hpp"
#include "shell/detail/events.hpp"
#include "shell/detail/path_module.hpp"
#include "shell/detail/window_module.hpp"
#include "shell/plugin_args.hpp"

namespace velmoria {

namespace {

constexpr std::string_view SHELL_VERSION = "1.0.0";

// Application-level events (none are sent on this desktop) share the event registry.
Result<nlohmann::json> register_listener(ApplicationState& app, const InvokeMessage& message) {
  const std::string event = TRY(string_arg(message, "event"));
  const std::int64_t handler = TRY(int_arg(message, "handler"));
  // The counter is shared with plugin:event|listen, so ids stay unique in the common list.
  const std::uint64_t id = app.next_listener_id++;
  // The prefix keeps these entries apart: registering "theme" stores "app:theme", which an event
  // named "theme" does not match. remove_listener has to add the same prefix.
  app.listeners.push_back({id, "app:" + event, message.window_label, handler});
  return id;
}

Result<nlohmann::json> remove_listener(ApplicationState& app, const InvokeMessage& message) {
  const std::string event = TRY(string_arg(message, "event"));
  const std::int64_t id = TRY(int_arg(message, "id"));
  // A negative id becomes a huge unsigned number that matches no listener. Removing an unknown id
  // changes nothing and still answers null.
  std::erase_if(app.listeners, [&](const EventListener& listener) {
    return listener.id == static_cast<std::uint64_t>(id) && listener.event == "app:" + event;
  });
  return nullptr;
}

bool invoke_app(std::string_view command, InvokeMessage& message, Application& handle) {
  const AppContext& context = handle.context();
  ApplicationState& app = *handle.shared_state();
  if (command == "bundle_type") {
    resolve_json(message, nullptr);
  } else if (command == "identifier") {
    resolve_json(message, context.config.identifier);
  } else if (command == "name") {
    resolve_json(message, context.package.name);
  } else if (command == "version") {
    resolve_json(message, semantic_version_text(context.package.version));
  } else if (command == "shell_version") {
    resolve_json(message, SHELL_VERSION);
  } else if (command == "supports_multiple_windows") {
    resolve_json(message, true);
  } else if (command == "register_listener") {
    answer(message, register_listener(app, message));
  } else if (command == "remove_listener") {
    answer(message, remove_listener(app, message));
  } else {
    return false;
  }
  return true;
}

bool invoke_resources(std::string_view command, InvokeMessage& message, Application&) {
  if (command != "close") return false;
  // Read even though no id can succeed, so a missing or mistyped argument gets its own error text.
  auto rid = int_arg(message, "rid");
  // Nothing the page can call creates a resource, so no id is ever open.
  reject_text(message, rid ? "resource id " + std::to_string(*rid) + " not found" : rid.error());
  return true;
}

Plugin app_module() {
  return Plugin{"app", nullptr, &invoke_app};
}

Plugin resources_module() {
  return Plugin{"resources", nullptr, &invoke_resources};
}

// Every command answers that it is not supported.
Plugin unsupported_module(std::string_view name) {
  return Plugin{std::string(name), nullptr,
                [](std::string_view, InvokeMessage& message, Application&) {
                  // message.command is the full key, such as "plugin:tray|new", so the page sees
                  // exactly what it called.
                  reject_text(message, "Command " + message.command +
                                           " is not supported: this shell offers no page-side " +
                                           "images, menus or tray icons");
                  return true;
                }};
}

}  // namespace

std::vector<Plugin> core_modules() {
  // The dispatcher uses the first entry with a matching name and an invoke function. With these
  // ahead of the registered plug-ins, a plug-in named "event" does not replace the built-in one.
  return {app_module(),
          event_module(),
          path_module(),
          window_module(),
          webview_module(),
          resources_module(),
          unsupported_module("image"),
          unsupported_module("menu"),
          unsupported_module("tray")};
}

}  // namespace velmoria
