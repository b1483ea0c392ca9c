/*
 * Tests how permission grants turn into a table of allowed and denied commands, and how a call is
 * checked against that table. Grants name windows and permissions; resolving them gives entries
 * keyed by command, and check_command then decides from the key, the window label and whether the
 * page is local. The first two tests use the main window's real grant, the third builds small
 * grants of its own, and the last checks the shape of the definitions themselves.
 */
#include "shell/permissions.hpp"

#include <gtest/gtest.h>

#include <map>

#include "fixture/test_context.hpp"

namespace velmoria {
namespace {

TEST(Permissions, TheMainWindowGrantResolvesToTheListedCommands) {
  const PermissionData data = testing::main_window_permissions();
  // The total agrees with the per-module counts below, which add up to 115. A newly granted
  // command has to change both.
  EXPECT_EQ(data.allowed.size(), 115u);
  EXPECT_TRUE(data.denied.empty());
  std::map<std::string, int> per_module;
  for (const auto& [key, entries] : data.allowed) {
    // Keys look like `plugin:event|listen`. The prefix `plugin:` is 7 characters long and the bar
    // is at 12, so 5 characters are taken, giving `event`.
    const std::string module = key.substr(7, key.find('|') - 7);
    ++per_module[module];
    ASSERT_EQ(entries.size(), 1u) << key;
    EXPECT_EQ(entries[0].context, ExecutionContext::Local);
    EXPECT_EQ(entries[0].windows, std::vector<std::string>{"main"});
    EXPECT_TRUE(entries[0].webviews.empty());
    EXPECT_FALSE(entries[0].scope_id);
  }
  const std::map<std::string, int> expected{
      {"app", 8},           {"deep-link", 1}, {"event", 4},   {"image", 5},     {"menu", 22},
      {"notification", 16}, {"path", 8},      {"process", 1}, {"resources", 1}, {"shell", 1},
      {"tray", 12},         {"webview", 4},   {"window", 32}};
  EXPECT_EQ(per_module, expected);
}

TEST(Permissions, ChecksCommandWindowAndOrigin) {
  const PermissionData data = testing::main_window_permissions();
  struct Case {
    std::string key;
    std::string window;
    bool local;
    bool allowed;
  };
  // `mainly` shows that a window label must match as a whole and not by its beginning. The same
  // command is refused for a page that is not local, and the channel fetch command passes from a
  // window that has no grant.
  const std::vector<Case> cases{
      {"plugin:event|listen", "main", true, true},
      {"plugin:event|unlisten", "main", true, true},
      {"plugin:shell|open", "main", true, true},
      {"plugin:process|exit", "main", true, true},
      {"plugin:window|show", "main", true, true},
      {"plugin:window|set_focus", "main", true, true},
      {"plugin:webview|internal_toggle_devtools", "main", true, true},
      {"plugin:process|restart", "main", true, false},
      {"plugin:updater|check", "main", true, false},
      {"plugin:updater|download_and_install", "main", true, false},
      {"plugin:window|set_size", "main", true, false},
      {"plugin:window|minimize", "main", true, false},
      {"plugin:shell|execute", "main", true, false},
      {"plugin:log|log", "main", true, false},
      {"plugin:deep-link|register", "main", true, false},
      {"plugin:event|listen", "other", true, false},
      {"plugin:event|listen", "mainly", true, false},
      {"plugin:event|listen", "main", false, false},
      {"plugin:nothing|here", "main", true, false},
      {std::string(CHANNEL_FETCH_COMMAND), "other", true, true},
  };
  for (const Case& c : cases) {
    auto checked = check_command(data, c.key, c.window, c.local);
    EXPECT_EQ(checked.has_value(), c.allowed) << c.key << " from " << c.window;
    // The error is read only when there is one; a wrong result has already been reported above.
    if (!c.allowed && !checked) {
      EXPECT_EQ(checked.error(), "Command " + c.key + " not allowed by ACL");
    }
  }
}

TEST(Permissions, GrantsUseGlobsDenialsWinAndUnknownNamesFail) {
  // `pop-*` covers `pop-up` but not `main`, so exit is allowed in the first only. The denial for
  // `*` covers each window and wins over whatever the other grant allows.
  auto data = resolve_grants(
      shell_permission_definitions(),
      {Grant{{"pop-*"}, {"process:default"}}, Grant{{"*"}, {"process:deny-restart"}}});
  ASSERT_TRUE(data);
  EXPECT_TRUE(check_command(*data, "plugin:process|exit", "pop-up", true));
  EXPECT_FALSE(check_command(*data, "plugin:process|exit", "main", true));
  EXPECT_FALSE(check_command(*data, "plugin:process|restart", "pop-up", true));

  // One unknown name fails the whole resolution instead of being skipped.
  auto unknown =
      resolve_grants(shell_permission_definitions(), {Grant{{"main"}, {"shell:allow-everything"}}});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "unknown permission `shell:allow-everything`");
}

TEST(Permissions, EveryCommandHasAnAllowAndADenyPermission) {
  for (const ModulePermissions& module : shell_permission_definitions()) {
    if (module.module == "core") continue;
    for (const PermissionDefinition& permission : module.permissions) {
      const bool allow = permission.name.rfind("allow-", 0) == 0;
      // A name that does not start with `allow-` is taken as a denial, so each permission must
      // list exactly one command on its own side.
      EXPECT_EQ(allow ? permission.allow.size() : permission.deny.size(), 1u) << permission.name;
      EXPECT_EQ(permission.name.find('_'), std::string::npos) << permission.name;
    }
  }
}

}  // namespace
}  // namespace velmoria
