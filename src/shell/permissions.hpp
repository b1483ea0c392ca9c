#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace velmoria {

// Where a call may come from: the application's own page (local) or a remote address.
enum class ExecutionContext { Local, Remote };

// One grant of a command: who may call it.
struct AccessEntry {
  ExecutionContext context = ExecutionContext::Local;
  // Glob patterns (fnmatch) matched against the calling window's label.
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  std::optional<std::string> scope_id;
};

// Command key ("plugin:MODULE|COMMAND") to its grants.
using AccessList = std::map<std::string, std::vector<AccessEntry>>;

// One permission of a module: the commands it allows or denies.
struct PermissionDefinition {
  std::string name;  // "allow-set-focus"
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

// A module's permissions: allow-X and deny-X for every command X (hyphens for underscores), and
// the default set naming some of them.
struct ModulePermissions {
  std::string module;  // "core:window", "shell", ...
  std::vector<PermissionDefinition> permissions;
  std::vector<std::string> default_set;
};

struct PermissionData {
  std::vector<ModulePermissions> definitions;
  AccessList allowed;
  AccessList denied;
};

// The shell's own modules ("core" and "core:app" to "core:window") and plug-ins ("deep-link",
// "log", "notification", "process", "shell", "updater") with every command they know.
std::vector<ModulePermissions> shell_permission_definitions();

// A grant for some windows: permission identifiers such as "core:default",
// "core:window:allow-show", "notification:default", "shell:allow-open".
struct Grant {
  std::vector<std::string> windows;
  std::vector<std::string> permissions;
};

// The resolved allowed list of the grants (denied stays empty unless a grant names a deny-
// permission); fails on an identifier no definition names.
Result<PermissionData> resolve_grants(std::vector<ModulePermissions> definitions,
                                      const std::vector<Grant>& grants);

// The shell's internal command that fetches a channel's data; exempt from the check.
inline constexpr std::string_view CHANNEL_FETCH_COMMAND = "plugin:__SHELL_CHANNEL__|fetch";

// Whether a plug-in or core command may run for a call from the given window. `local` is true
// for the application's own page. Fails with "Command {} not allowed by ACL".
Result<void> check_command(const PermissionData& permissions, std::string_view key,
                           std::string_view window_label, bool local);

}  // namespace velmoria
