/*
 * Describes the application's window. Its label must stay equal to the one in main_window_grant,
 * or the page loses its shell permissions.
 */
#include "config/main_window_config.hpp"

#include "core/app_identity.hpp"

namespace velmoria {

WindowConfig main_window_config() {
  WindowConfig window;
  window.label = "main";
  window.url = "index.html";
  window.title = std::string(PRODUCT_NAME);
  window.width = 420.0;
  window.height = 640.0;
  window.min_width = 360.0;
  window.min_height = 500.0;
  window.center = true;
  window.visible = false;
  window.devtools = true;
  return window;
}

}  // namespace velmoria
