/*
 * Decides whether a window may run a command. shell_permission_definitions turns the built-in
 * command table into named permissions, resolve_grants expands the permissions of each grant into
 * lists of allowed and denied command keys, and check_command looks a key up in those lists for
 * each call. Permission names use hyphens and the module's full name, while command keys use
 * underscores and the name without "core:", so expand has to translate between the two.
 */
#include "shell/permissions.hpp"

#include <fnmatch.h>

#include <algorithm>
#include <set>

namespace velmoria {

namespace {

// The views point at string literals, so they stay valid for the whole run.
struct ModuleCommands {
  std::string_view module;
  std::vector<std::string_view> defaults;  // commands whose allow- permission is in the default set
  std::vector<std::string_view> others;
};

// The table behind the built-in permissions, built on the first call. Moving a command from the
// second list to the first grants it to every window whose grant includes the module's default
// set.
const std::vector<ModuleCommands>& module_commands() {
  static const std::vector<ModuleCommands> modules{
      {"core:app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
        "supports_multiple_windows", "version", "shell_version"},
       {"app_hide", "app_show", "set_app_theme", "set_dock_visibility", "default_window_icon",
        "fetch_data_store_identifiers", "remove_data_store"}},
      {"core:event", {"emit", "emit_to", "listen", "unlisten"}, {}},
      {"core:image", {"from_bytes", "from_path", "new", "rgba", "size"}, {}},
      {"core:menu",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"},
       {}},
      {"core:path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"},
       {}},
      {"core:resources", {"close"}, {}},
      {"core:tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
        "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
        "set_title", "set_tooltip", "set_visible"},
       {}},
      {"core:webview",
       {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"},
       {"create_webview", "create_webview_window", "webview_close", "webview_show", "webview_hide",
        "set_webview_size", "set_webview_position", "set_webview_focus", "set_webview_zoom",
        "print", "reparent", "clear_all_browsing_data"}},
      {"core:window",
       {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
        "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
        "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
        "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
        "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
        "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
        "scale_factor",       "scene_identifier",   "theme",           "title"},
       {"show",
        "hide",
        "set_focus",
        "close",
        "create",
        "destroy",
        "set_size",
        "set_title",
        "set_position",
        "set_min_size",
        "set_max_size",
        "set_resizable",
        "set_decorations",
        "set_always_on_top",
        "set_fullscreen",
        "minimize",
        "unminimize",
        "maximize",
        "unmaximize",
        "toggle_maximize",
        "center",
        "start_dragging",
        "set_icon",
        "set_skip_taskbar",
        "request_user_attention"}},
      {"deep-link", {"get_current"}, {"is_registered", "register", "unregister"}},
      {"log", {"log"}, {}},
      {"notification",
       {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
        "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
        "register_action_types", "register_listener", "remove_active", "request_permission",
        "show"},
       {}},
      {"process", {"exit", "restart"}, {}},
      {"shell", {"open"}, {"execute", "spawn", "kill", "stdin_write"}},
      {"updater", {"check", "download", "install", "download_and_install"}, {}},
  };
  return modules;
}

// Gives the spelling used in permission names: set_focus becomes set-focus, as in allow-set-focus.
std::string hyphenated(std::string_view command) {
  std::string name(command);
  std::replace(name.begin(), name.end(), '_', '-');
  return name;
}

// "core:window" -> "window": the module part of a command key.
std::string_view key_module(std::string_view module) {
  return module.substr(0, 5) == "core:" ? module.substr(5) : module;
}

// The result points into definitions, so the vector must not change while it is in use.
const ModulePermissions* find_module(const std::vector<ModulePermissions>& definitions,
                                     std::string_view module) {
  for (const auto& definition : definitions) {
    if (definition.module == module) return &definition;
  }
  return nullptr;
}

// The command keys gathered for one grant. Being sets, they hold a key once even when several of
// the grant's permissions name it.
struct Expansion {
  std::set<std::string> allow;
  std::set<std::string> deny;
};

// Adds the command keys behind one permission to out, following default sets recursively. For
// example, "core:window:allow-set-focus" adds "plugin:window|set_focus" to allow. On failure out
// may already hold some keys; resolve_grants then drops the whole result.
Result<void> expand(const std::vector<ModulePermissions>& definitions, std::string_view identifier,
                    Expansion& out, int depth) {
  // Split at the last colon, because module names may contain one: "core:window:default" is module
  // "core:window" and name "default".
  const std::size_t colon = identifier.rfind(':');
  // The depth limit ends default sets that refer to each other in a circle. The built-in ones
  // reach depth 2: "core:default", then "core:window:default", then "core:window:allow-title".
  if (colon == std::string_view::npos || depth > 4) {
    return failure("unknown permission `" + std::string(identifier) + "`");
  }
  const std::string_view module = identifier.substr(0, colon);
  const std::string_view name = identifier.substr(colon + 1);
  const ModulePermissions* definition = find_module(definitions, module);
  if (definition == nullptr) return failure("unknown permission `" + std::string(identifier) + "`");
  if (name == "default") {
    for (const std::string& member : definition->default_set) {
      // A member without a colon belongs to the same module, so "allow-title" in "core:window"
      // becomes "core:window:allow-title"; one with a colon is already complete.
      const std::string qualified =
          member.find(':') == std::string::npos ? std::string(module) + ":" + member : member;
      TRY(expand(definitions, qualified, out, depth + 1));
    }
    return {};
  }
  for (const PermissionDefinition& permission : definition->permissions) {
    // The name is matched with its hyphens, but the keys are built from the permission's own
    // command lists, which keep the underscores.
    if (permission.name != name) continue;
    const std::string prefix = "plugin:" + std::string(key_module(module)) + "|";
    for (const auto& command : permission.allow) out.allow.insert(prefix + command);
    for (const auto& command : permission.deny) out.deny.insert(prefix + command);
    return {};
  }
  return failure("unknown permission `" + std::string(identifier) + "`");
}

// An entry applies only if both it and the caller are local and one of its window patterns matches
// the label. The patterns are shell globs, so "main-*" matches "main-2" but not "main". An entry
// with no patterns applies to no window.
bool grants(const AccessEntry& entry, std::string_view window_label, bool local) {
  if (entry.context != ExecutionContext::Local || !local) return false;
  const std::string label(window_label);
  return std::any_of(entry.windows.begin(), entry.windows.end(), [&](const std::string& pattern) {
    return ::fnmatch(pattern.c_str(), label.c_str(), 0) == 0;
  });
}

// One matching entry is enough; a key that is not in the list gives false.
bool listed(const AccessList& list, std::string_view key, std::string_view window_label,
            bool local) {
  const auto found = list.find(std::string(key));
  if (found == list.end()) return false;
  return std::any_of(found->second.begin(), found->second.end(),
                     [&](const AccessEntry& entry) { return grants(entry, window_label, local); });
}

}  // namespace

std::vector<ModulePermissions> shell_permission_definitions() {
  std::vector<ModulePermissions> definitions;
  // Has no permissions of its own: its default set only points at the default sets of the "core:"
  // modules, so "core:default" covers them all.
  ModulePermissions core{"core", {}, {}};
  for (const ModuleCommands& module : module_commands()) {
    ModulePermissions definition{std::string(module.module), {}, {}};
    // Commands from both lists get an allow- and a deny- permission, so those outside the default
    // set can still be granted by name.
    for (const auto* list : {&module.defaults, &module.others}) {
      for (const std::string_view command : *list) {
        definition.permissions.push_back(
            {"allow-" + hyphenated(command), {std::string(command)}, {}});
        definition.permissions.push_back(
            {"deny-" + hyphenated(command), {}, {std::string(command)}});
      }
    }
    for (const std::string_view command : module.defaults) {
      definition.default_set.push_back("allow-" + hyphenated(command));
    }
    // Modules without the prefix, such as "log", stay out of "core:default" and need a grant of
    // their own.
    if (module.module.substr(0, 5) == "core:") {
      core.default_set.push_back(std::string(module.module) + ":default");
    }
    definitions.push_back(std::move(definition));
  }
  definitions.insert(definitions.begin(), std::move(core));
  return definitions;
}

// Takes the definitions by value because the result keeps them. One unknown permission fails the
// whole call, so no partial set of rights is returned.
Result<PermissionData> resolve_grants(std::vector<ModulePermissions> definitions,
                                      const std::vector<Grant>& grants) {
  PermissionData data;
  for (const Grant& grant : grants) {
    // Fresh for each grant, so that its keys are tied to its own windows and not to those of
    // another grant.
    Expansion expansion;
    for (const std::string& identifier : grant.permissions) {
      TRY(expand(definitions, identifier, expansion, 0));
    }
    const AccessEntry entry{ExecutionContext::Local, grant.windows, {}, std::nullopt};
    // Entries add up over the grants: if two of them allow the same key, it works in the windows
    // of either.
    for (const std::string& key : expansion.allow) data.allowed[key].push_back(entry);
    for (const std::string& key : expansion.deny) data.denied[key].push_back(entry);
  }
  // Moved only now, since expand reads the definitions for every grant above.
  data.definitions = std::move(definitions);
  return data;
}

// Refuses whatever is not explicitly allowed, and lets a denial win over any allowance whatever
// the order of the grants. If one grant gives "*" the permission core:window:allow-title and
// another gives "popup" core:window:deny-title, then "plugin:window|title" passes for "main" and
// fails for "popup".
Result<void> check_command(const PermissionData& permissions, std::string_view key,
                           std::string_view window_label, bool local) {
  // This one key passes for every window, local or not, without consulting the lists.
  if (key == CHANNEL_FETCH_COMMAND) return {};
  if (!listed(permissions.denied, key, window_label, local) &&
      listed(permissions.allowed, key, window_label, local)) {
    return {};
  }
  return failure("Command " + std::string(key) + " not allowed by ACL");
}

}  // namespace velmoria
