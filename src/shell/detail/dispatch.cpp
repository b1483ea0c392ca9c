/*
 * Routes one call by its name: "plugin:" names go through the permission check to a module, the
 * rest to the application's handler. Unknown commands and exceptions end in a rejection, so the
 * page gets an answer.
 */
#include "shell/detail/dispatch.hpp"

#include <exception>

#include "core/log.hpp"
#include "shell/detail/application_state.hpp"
#include "shell/plugin_args.hpp"

namespace velmoria {

namespace {

void dispatch_plugin_command(const std::shared_ptr<ApplicationState>& app, InvokeMessage& message) {
  const std::string& key = message.command;
  if (auto allowed = check_command(app->context.permissions, key, message.window_label, true);
      !allowed) {
    reject_text(message, allowed.error());
    return;
  }
  // "plugin:event|listen" leaves "event|listen", split at 5 into "event" and "listen". Without a
  // bar the whole rest is the module and the command is empty.
  const std::string_view rest = std::string_view(key).substr(std::string_view("plugin:").size());
  const std::size_t bar = rest.find('|');
  const std::string_view module = rest.substr(0, bar);
  const std::string_view command = bar == std::string_view::npos ? "" : rest.substr(bar + 1);
  Application handle(app);
  for (const Plugin& plugin : app->plugins) {
    if (plugin.name != module || !plugin.invoke) continue;
    if (plugin.invoke(command, message, handle)) return;
    // key refers into the message, so a plug-in that returns false must not have moved from it.
    break;
  }
  reject_text(message, "Command " + key + " not supported");
}

}  // namespace

void dispatch_invoke(const std::shared_ptr<ApplicationState>& app, InvokeMessage message) {
  // Copied first, because the message is moved into the handler and both are needed afterwards.
  const auto reject = message.reject;
  const std::string name = message.command;
  try {
    if (name.rfind("plugin:", 0) == 0) {
      dispatch_plugin_command(app, message);
      return;
    }
    if (!app->invoke_handler || !app->invoke_handler(std::move(message), app->states)) {
      reject(nlohmann::json("Command " + name + " not found"));
    }
  } catch (const std::exception& error) {
    // The text may quote the call's arguments, so only the page sees it.
    log_error("shell::bridge", "command " + name + " failed with an exception");
    reject(nlohmann::json("Command " + name + " failed: " + error.what()));
  }
}

}  // namespace velmoria
