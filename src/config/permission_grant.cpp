/*
 * Lists the shell and plug-in permissions of the main window and resolves them against the shell's
 * definitions; a failed resolution reaches build_context, which then returns no context.
 */
#include "config/permission_grant.hpp"

namespace velmoria {

Grant main_window_grant() {
  return Grant{{"main"},
               {
                   "core:default",
                   "core:window:allow-show",
                   "core:window:allow-hide",
                   "core:window:allow-set-focus",
                   "core:window:allow-close",
                   "notification:default",
                   "shell:allow-open",
                   "process:allow-exit",
                   "deep-link:default",
               }};
}

Result<PermissionData> resolved_permissions() {
  return resolve_grants(shell_permission_definitions(), {main_window_grant()});
}

}  // namespace velmoria
