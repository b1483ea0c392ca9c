#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "shell/plugin.hpp"

namespace velmoria {

struct ApplicationState;

// Event names are letters, digits, "-", "/", ":" and "_".
bool is_valid_event_name(std::string_view event);

// Sends an event (payload as JSON text) to the listeners of every window, or of the window
// `window_label`. Fails on an invalid name or a payload that is not JSON.
Result<void> deliver_event(ApplicationState& app, std::optional<std::string_view> window_label,
                           std::string_view event, std::string_view payload_json);

// Drops the event listeners that the window's page registered.
void forget_page_listeners(ApplicationState& app, const std::string& window_label);

// plugin:event|listen, unlisten, emit and emit_to.
Plugin event_module();

}  // namespace velmoria
