#include "shell/detail/window_drawing.hpp"

#include <cstdio>

#include "shell/detail/application_state.hpp"

namespace velmoria {

namespace {

// The window from its first frame, and the web view wherever the page leaves its background
// transparent. The window's style also gives its X background, which the server shows on the
// first map, before GTK or the web process has drawn anything.
void paint_background(GtkWidget* window, WebKitWebView* web_view, const RgbColor& color) {
  char css[64];
  std::snprintf(css, sizeof css, "window { background-color: rgb(%u, %u, %u); }",
                unsigned{color.red}, unsigned{color.green}, unsigned{color.blue});
  GObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window),
                                 GTK_STYLE_PROVIDER(provider.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  const GdkRGBA rgba{color.red / 255.0, color.green / 255.0, color.blue / 255.0, 1.0};
  webkit_web_view_set_background_color(web_view, &rgba);
}

}  // namespace

void prepare_drawing(const ApplicationState& app, GtkWidget* window, WebKitWebView* web_view) {
  // Before the load: WebKit's web process crashes when the policy changes while it starts.
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(web_view),
                                                   app.hardware_acceleration
                                                       ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                       : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  if (app.background_color) paint_background(window, web_view, *app.background_color);
}

}  // namespace velmoria
