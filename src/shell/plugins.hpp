#pragma once

#include "shell/plugin.hpp"

namespace velmoria {

// The log facility: starts its file "<product name>.log" in the application's log directory and
// routes every GLib, GTK and WebKit log record through it.
Plugin log_plugin();

// "shell": opens http, https, mailto and tel addresses with the desktop's opener (xdg-open).
Plugin shell_plugin();

// "notification": desktop notifications over D-Bus (org.freedesktop.Notifications).
Plugin notification_plugin();

// "process": exit.
Plugin process_plugin();

// "updater": reads its settings ("endpoints", "pubkey") when it starts; offers no command.
Plugin updater_plugin();

// "deep-link": reads its URL schemes ({"desktop": {"schemes": [...]}}); get_current.
Plugin deep_link_plugin();

}  // namespace velmoria
