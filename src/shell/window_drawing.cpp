#include "shell/application_state.hpp"

namespace velmoria {

void prepare_drawing(const ApplicationState& app, GtkWidget*, WebKitWebView* web_view) {
  // Before the load: WebKit's web process crashes when the policy changes while it starts.
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(web_view),
                                                   app.hardware_acceleration
                                                       ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                       : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace velmoria
