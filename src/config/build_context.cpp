/*
 * Assembles the application context from the constants and helpers of the config directory. The
 * steps that can fail are the server address check, the package information and the permissions;
 * the first failure ends the assembly, and no partly filled context is returned.
 */
#include "config/build_context.hpp"

#include <glib.h>

#include "config/build_settings.hpp"
#include "config/content_security_policy.hpp"
#include "config/default_window_icon.hpp"
#include "config/main_window_config.hpp"
#include "config/package_info.hpp"
#include "config/permission_grant.hpp"
#include "config/plugin_settings.hpp"
#include "core/app_identity.hpp"
#include "core/diag_log.hpp"

namespace velmoria {

Result<AppContext> build_context(AssetTable assets) {
  // Copied into a std::string because GLib wants a terminated string, which a string_view does not
  // promise.
  if (!g_uri_is_valid(std::string(DEV_SERVER_URL).c_str(), G_URI_FLAGS_NONE, nullptr)) {
    return failure("invalid development server address " + std::string(DEV_SERVER_URL));
  }
  AppContext context;
  context.config.product_name = std::string(PRODUCT_NAME);
  context.config.version = std::string(APP_VERSION);
  context.config.identifier = std::string(APP_IDENTIFIER);
  context.config.windows = {main_window_config()};
  context.config.content_security_policy = content_security_policy();
  context.config.plugins = plugin_settings();

  context.package = TRY(package_info());

  auto permissions = resolved_permissions();
  // The prefix tells which step failed; package_info words its own error, so that one passes
  // through unchanged.
  if (!permissions) return failure("invalid permissions: " + permissions.error());
  context.permissions = std::move(*permissions);

  context.default_window_icon = default_window_icon();
  context.assets = assets;
  return context;
}

}  // namespace velmoria
