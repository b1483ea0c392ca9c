#include "shell/detail/web_process.hpp"

#include <chrono>
#include <string>

#include "core/log.hpp"
#include "shell/asset_protocol.hpp"
#include "shell/detail/application_state.hpp"

namespace velmoria {

namespace {

constexpr std::string_view LOG_TARGET = "shell::window";

// A web process that dies at every start would otherwise be started again for ever.
constexpr std::size_t WEB_PROCESS_END_LIMIT = 3;
constexpr std::chrono::seconds WEB_PROCESS_END_SPAN{60};

std::string_view reason_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "was ended on request";
  }
  return "ended";
}

// Records one end now; true once WEB_PROCESS_END_LIMIT of them fall within the span.
bool dies_too_often(WindowState& window) {
  const auto now = std::chrono::steady_clock::now();
  auto& ends = window.web_process_ends;
  ends.push_back(now);
  while (now - ends.front() > WEB_PROCESS_END_SPAN) ends.pop_front();
  return ends.size() >= WEB_PROCESS_END_LIMIT;
}

}  // namespace

void on_web_process_ended(WindowState& window, WebKitWebProcessTerminationReason reason) {
  const auto app = window.app.lock();
  if (!app || !app->running || window.web_view == nullptr) return;
  const std::string process = "web process of window `" + window.config.label + "` ";
  // Whoever ended it on purpose decides what the view shows next.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
    log_info(LOG_TARGET, process + std::string(reason_text(reason)));
    return;
  }
  if (dies_too_often(window)) {
    log_error(LOG_TARGET, process + "ended " + std::to_string(window.web_process_ends.size()) +
                              " times within " + std::to_string(WEB_PROCESS_END_SPAN.count()) +
                              " s (last: " + std::string(reason_text(reason)) + "); giving up");
    Application(app).exit(1);
    return;
  }
  log_warn(LOG_TARGET,
           process + std::string(reason_text(reason)) + "; loading its start page again");
  webkit_web_view_load_uri(window.web_view, asset_page_url(window.config.url).c_str());
}

}  // namespace velmoria
