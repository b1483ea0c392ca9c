#pragma once

#include "core/result.hpp"
#include "shell/permissions.hpp"

namespace velmoria {

// What the page in the window "main" may call of the shell and its plug-ins. The application's
// own commands are not listed: they go to the dispatcher unchecked.
Grant main_window_grant();

// The shell's definitions with the grant resolved into the allowed list.
Result<PermissionData> resolved_permissions();

}  // namespace velmoria
