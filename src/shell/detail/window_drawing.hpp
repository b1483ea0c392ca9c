#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace velmoria {

struct ApplicationState;

// How a new window and its web view draw; set before the first load.
void prepare_drawing(const ApplicationState& app, GtkWidget* window, WebKitWebView* web_view);

}  // namespace velmoria
