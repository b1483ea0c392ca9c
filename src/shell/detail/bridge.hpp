#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace velmoria {

struct WindowState;

// Connects the script bridge to a new web view's content manager.
void attach_bridge(const std::shared_ptr<WindowState>& window, WebKitUserContentManager* manager);

// Runs a script in a page, ignoring its result.
void run_page_script(WebKitWebView* web_view, const std::string& script);

}  // namespace velmoria
