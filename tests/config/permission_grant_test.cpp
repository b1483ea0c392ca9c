/*
 * Compares the resolved permissions with a hand-written list of commands, in both directions: a
 * command missing from the grant and one granted beyond the list both fail. The list is grouped by
 * module and flattened into the key form that the permission map uses. Each granted key is also
 * checked for who may use it, so a command that is right but open to another window or context
 * fails as well.
 */
#include "config/permission_grant.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace velmoria {
namespace {

// One row of the expected list. The module name is kept apart from its commands so that the shared
// key prefix is written once, when the keys are built.
struct ModuleCommands {
  std::string module;
  std::vector<std::string> commands;
};

// The shell commands the main window's page may call, by module.
const std::vector<ModuleCommands> EXPECTED = {
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
      "supports_multiple_windows", "version", "shell_version"}},
    {"deep-link", {"get_current"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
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
      "text"}},
    {"notification",
     {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
      "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
      "register_action_types", "register_listener", "remove_active", "request_permission", "show"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
      "resolve_directory"}},
    {"process", {"exit"}},
    {"resources", {"close"}},
    {"shell", {"open"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
      "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
      "set_title", "set_tooltip", "set_visible"}},
    {"webview",
     {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"activity_name",
      "available_monitors",
      "close",
      "current_monitor",
      "cursor_position",
      "get_all_windows",
      "hide",
      "inner_position",
      "inner_size",
      "internal_toggle_maximize",
      "is_always_on_top",
      "is_closable",
      "is_decorated",
      "is_enabled",
      "is_focused",
      "is_fullscreen",
      "is_maximizable",
      "is_maximized",
      "is_minimizable",
      "is_minimized",
      "is_resizable",
      "is_visible",
      "monitor_from_point",
      "outer_position",
      "outer_size",
      "primary_monitor",
      "scale_factor",
      "scene_identifier",
      "set_focus",
      "show",
      "theme",
      "title"}},
};

TEST(PermissionGrant, ResolvesToExactlyTheListedCommandsForTheMainWindow) {
  // The call takes no input, so the outcome rests on what the program itself carries.
  auto permissions = resolved_permissions();
  ASSERT_TRUE(permissions) << permissions.error();

  std::set<std::string> expected;
  for (const auto& module : EXPECTED) {
    for (const auto& command : module.commands) {
      // Builds the lookup key, for instance "plugin:shell|open" from module "shell" and command
      // "open".
      expected.insert("plugin:" + module.module + "|" + command);
    }
  }
  // Guards the list itself. A set drops duplicates, so a command entered twice under one module in
  // place of another would leave fewer than 115 keys.
  ASSERT_EQ(expected.size(), 115u);

  std::set<std::string> actual;
  for (const auto& [key, entries] : permissions->allowed) {
    actual.insert(key);
    // Exactly one entry per key: a second could widen the grant unnoticed, and none would make
    // entries[0] undefined.
    ASSERT_EQ(entries.size(), 1u) << key;
    EXPECT_EQ(entries[0].context, ExecutionContext::Local) << key;
    EXPECT_EQ(entries[0].windows, std::vector<std::string>{"main"}) << key;
    // The grant is tied to the window label alone, names no webview and carries no scope.
    EXPECT_TRUE(entries[0].webviews.empty()) << key;
    EXPECT_FALSE(entries[0].scope_id) << key;
  }
  // Sets compare independently of the order in which modules and commands were listed.
  EXPECT_EQ(actual, expected);
  // An empty deny list means that the allowed keys alone describe the outcome.
  EXPECT_TRUE(permissions->denied.empty());
}

}  // namespace
}  // namespace velmoria
