/*
 * Passes one event object through a window's handlers, where one that throws is logged and does
 * not stop the rest.
 */
#include "shell/detail/window_events.hpp"

#include <exception>
#include <string>

#include "core/log.hpp"
#include "shell/detail/window_state.hpp"

namespace velmoria {

namespace {

constexpr std::string_view LOG_TARGET = "shell::window";

}  // namespace

void dispatch_window_event(WindowState& window, WindowEvent& event) {
  // Iterates over a copy, since a handler may add or remove handlers and so invalidate the
  // iteration.
  const auto handlers = window.handlers;
  for (const auto& handler : handlers) {
    try {
      handler(event);
    } catch (const std::exception& error) {
      log_error(LOG_TARGET, std::string("window event handler failed: ") + error.what());
    }
  }
}

}  // namespace velmoria
