/*
 * Keeps the pages' event listeners and delivers events to them. A page's listen call stores its
 * handler number with its window label in the application state; deliver_event later finds the
 * matching entries and runs a small script in each window that still has a view. Entries go
 * through unlisten, or all at once through forget_page_listeners when the page is replaced or its
 * window destroyed.
 */
#include "shell/detail/events.hpp"

#include <algorithm>
#include <cctype>

#include "core/json_writer.hpp"
#include "shell/detail/application_state.hpp"
#include "shell/detail/bridge.hpp"
#include "shell/plugin_args.hpp"

namespace velmoria {

namespace {

// A missing payload is sent as JSON null, and invalid UTF-8 is replaced so that dump does not
// throw.
std::string payload_text(const InvokeMessage& message) {
  const nlohmann::json* payload = find_payload_member(message, "payload");
  if (payload == nullptr) return "null";
  return payload->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A target is a window label, or an object naming one under "label".
std::optional<std::string> target_label(const nlohmann::json& target) {
  // Both "main" and {"label":"main"} give main; an object without a string label, such as
  // {"kind":"Any"}, gives nothing.
  if (target.is_string()) return target.get<std::string>();
  if (target.is_object()) {
    const auto label = target.find("label");
    if (label != target.end() && label->is_string()) return label->get<std::string>();
  }
  return std::nullopt;
}

Result<nlohmann::json> run_listen(ApplicationState& app, const InvokeMessage& message) {
  const std::string event = TRY(string_arg(message, "event"));
  const std::int64_t handler = TRY(int_arg(message, "handler"));
  if (!is_valid_event_name(event)) return failure("invalid event name `" + event + "`");
  const std::uint64_t id = app.next_listener_id++;
  // The label comes from the message, which the bridge fills in, and not from the page's
  // arguments. The target argument is not read.
  app.listeners.push_back({id, event, message.window_label, handler});
  return id;
}

Result<nlohmann::json> run_unlisten(ApplicationState& app, const InvokeMessage& message) {
  const std::string event = TRY(string_arg(message, "event"));
  const std::int64_t id = TRY(int_arg(message, "eventId"));
  // The id, the name and the calling window must all match, so a page cannot remove another
  // window's listener. No match still answers null.
  std::erase_if(app.listeners, [&](const EventListener& listener) {
    return listener.id == static_cast<std::uint64_t>(id) && listener.event == event &&
           listener.window_label == message.window_label;
  });
  return nullptr;
}

Result<nlohmann::json> run_emit(const Application& handle, const InvokeMessage& message) {
  const std::string event = TRY(string_arg(message, "event"));
  TRY(handle.emit(event, payload_text(message)));
  return nullptr;
}

Result<nlohmann::json> run_emit_to(const Application& handle, const InvokeMessage& message) {
  const std::string event = TRY(string_arg(message, "event"));
  const auto label = target_label(TRY(json_arg(message, "target")));
  if (!label) return failure("invalid args `target` for command `emit_to`: no window label");
  TRY(handle.emit_to(*label, event, payload_text(message)));
  return nullptr;
}

bool invoke_event(std::string_view command, InvokeMessage& message, Application& handle) {
  ApplicationState& app = *handle.shared_state();
  if (command == "listen") {
    answer(message, run_listen(app, message));
  } else if (command == "unlisten") {
    answer(message, run_unlisten(app, message));
  } else if (command == "emit") {
    answer(message, run_emit(handle, message));
  } else if (command == "emit_to") {
    answer(message, run_emit_to(handle, message));
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool is_valid_event_name(std::string_view event) {
  return !event.empty() && std::all_of(event.begin(), event.end(), [](char c) {
    // The cast is needed because isalnum is undefined for negative char values, which UTF-8 bytes
    // can be.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '/' || c == ':' ||
           c == '_';
  });
}

Result<void> deliver_event(ApplicationState& app, std::optional<std::string_view> window_label,
                           std::string_view event, std::string_view payload_json) {
  if (!is_valid_event_name(event))
    return failure("invalid event name `" + std::string(event) + "`");
  // The payload is pasted into a script below, so it must be exactly one JSON value; other text
  // could break the script or run as code.
  if (!nlohmann::json::accept(payload_json)) {
    return failure("event payload of `" + std::string(event) + "` is not JSON");
  }
  // Works on a copy, so no iterator into the live list is held while scripts are started.
  const std::vector<EventListener> listeners = app.listeners;
  for (const EventListener& listener : listeners) {
    if (listener.event != event) continue;
    if (window_label && listener.window_label != *window_label) continue;
    const auto window = std::find_if(app.windows.begin(), app.windows.end(), [&](const auto& w) {
      return w->config.label == listener.window_label;
    });
    // A destroyed window stays in the list with a null view, so finding its label is not enough.
    if (window == app.windows.end() || (*window)->web_view == nullptr) continue;
    // Handler 3 and listener 7 for "saved" give
    // window.__SHELL_DISPATCH__&&window.__SHELL_DISPATCH__(3,{"event":"saved","id":7,"payload":null}).
    // The guard makes it a no-op in a document without the bridge.
    std::string script = "window.__SHELL_DISPATCH__&&window.__SHELL_DISPATCH__(" +
                         std::to_string(listener.handler) + ",{\"event\":" + json_quote(event) +
                         ",\"id\":" + std::to_string(listener.id) + ",\"payload\":";
    script.append(payload_json);
    script += "})";
    run_page_script((*window)->web_view, script);
  }
  return {};
}

void forget_page_listeners(ApplicationState& app, const std::string& window_label) {
  std::erase_if(app.listeners, [&](const EventListener& listener) {
    return listener.window_label == window_label;
  });
}

Plugin event_module() {
  return Plugin{"event", nullptr, &invoke_event};
}

}  // namespace velmoria
