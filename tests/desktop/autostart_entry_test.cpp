/*
 * Checks where the autostart entry is placed, how its Exec line is quoted, and what is reported
 * when it cannot be written or removed. The fixture points both environment variables at temporary
 * directories, so the user's own configuration is not touched.
 */
#include "desktop/autostart_entry.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace velmoria::testing {
namespace {

namespace fs = std::filesystem;

// A temporary HOME and XDG_CONFIG_HOME.
class AutostartEntry : public ::testing::Test {
 protected:
  fs::path entry() const { return config.path() / "autostart" / "com.orrinvale.velmoria.desktop"; }

  TempDir home;
  TempDir config;
  // Declared after the directories because it takes its path from them; members are destroyed in
  // reverse order, so the variables go back before the directories do.
  ScopedEnv home_env{"HOME", home.path().string()};
  ScopedEnv config_env{"XDG_CONFIG_HOME", config.path().string()};
};

TEST_F(AutostartEntry, TheConfigDirectoryIsXdgConfigHomeOnlyWhenAbsolute) {
  const std::vector<std::optional<std::string>> ignored = {std::nullopt, "", "relative/config"};
  for (const std::optional<std::string>& value : ignored) {
    const ScopedEnv xdg("XDG_CONFIG_HOME", value);
    EXPECT_EQ(autostart_entry_path(),
              home.path() / ".config" / "autostart" / "com.orrinvale.velmoria.desktop")
        << value.value_or("unset");
  }
  // The loop's overrides have ended, so the fixture's absolute path applies again.
  EXPECT_EQ(autostart_entry_path(), entry());
}

TEST_F(AutostartEntry, ExecQuotesThePathAsDesktopEntriesRequire) {
  const std::string text = autostart_entry_text("/opt/my apps/v\"e$l`m\\o%ria");
  // Two rounds of escaping add up: a quote, dollar or backtick gets two backslashes, a backslash
  // becomes four, and a percent sign is doubled.
  EXPECT_NE(text.find("\nExec=\"/opt/my apps/v\\\\\"e\\\\$l\\\\`m\\\\\\\\o%%ria\"\n"),
            std::string::npos)
      << text;
}

TEST_F(AutostartEntry, AnEntryThatCannotBeWrittenOrRemovedIsReported) {
  // The autostart directory's place is taken by a file.
  write_file(config.path() / "autostart", "");
  const Result<void> written = apply_autostart(true);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().rfind("Failed to write autostart entry: ", 0), 0u) << written.error();

  // The entry's place is taken by a directory that is not empty.
  fs::remove(config.path() / "autostart");
  // The blocking file had to go first, or these directories could not be created.
  fs::create_directories(entry());
  write_file(entry() / "inside", "");
  const Result<void> removed = apply_autostart(false);
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().rfind("Failed to remove autostart entry: ", 0), 0u) << removed.error();
}

}  // namespace
}  // namespace velmoria::testing
