#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/command_call.hpp"
#include "commands/command_startup.hpp"
#include "support/scoped_env.hpp"

namespace velmoria::testing {
namespace {

namespace fs = std::filesystem;

// A temporary HOME and XDG_CONFIG_HOME, and a database whose preferences decide the entry.
class AutostartPref : public ::testing::Test {
 protected:
  AutostartPref() { states.manage(std::make_shared<MappingRules>()); }

  fs::path entry() const { return config.path() / "autostart" / "com.orrinvale.velmoria.desktop"; }
  CallOutcome save_auto_start(const std::string& value) {
    return call(states, "save_pref", {{"key", "auto_start"}, {"value", value}});
  }

  TempDir home;
  TempDir config;
  ScopedEnv home_env{"HOME", home.path().string()};
  ScopedEnv config_env{"XDG_CONFIG_HOME", config.path().string()};
  StateRegistry states;
  StorageFixture fixture{states};
};

TEST_F(AutostartPref, SavingThePreferenceWritesOrRemovesTheEntry) {
  EXPECT_EQ(save_auto_start("true").value(), "null");
  const std::string running = fs::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(read_file(entry()), "[Desktop Entry]\nType=Application\nName=Velmoria\nExec=\"" +
                                    running + "\"\nIcon=com.orrinvale.velmoria\nTerminal=false\n");
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(entry().parent_path()), {}),
            std::vector<fs::path>{entry()});

  EXPECT_EQ(save_auto_start("false").value(), "null");
  EXPECT_FALSE(fs::exists(entry()));
  // Nothing to remove is no failure; other keys leave the entry alone.
  EXPECT_EQ(save_auto_start("false").value(), "null");
  EXPECT_EQ(call(states, "save_pref", {{"key", "volume"}, {"value", "0.1"}}).value(), "null");
  EXPECT_FALSE(fs::exists(entry()));
  // Like the stored preference, any text but "false" means on.
  EXPECT_EQ(save_auto_start("yes").value(), "null");
  EXPECT_TRUE(fs::exists(entry()));
}

TEST_F(AutostartPref, StartUpFollowsTheStoredPreference) {
  // Nothing stored: auto-start is on by default.
  start_commands(states);
  EXPECT_TRUE(fs::exists(entry()));

  ASSERT_EQ(save_auto_start("false").value(), "null");
  write_file(entry(), "stale");
  start_commands(states);
  EXPECT_FALSE(fs::exists(entry()));
}

TEST_F(AutostartPref, AnEntryThatCannotBeWrittenIsReported) {
  // The autostart directory's place is taken by a file.
  write_file(config.path() / "autostart", "");
  const std::string error = save_auto_start("true").error();
  EXPECT_EQ(error.rfind("Failed to write autostart entry: ", 0), 0u) << error;

  ::testing::internal::CaptureStdout();
  start_commands(states);
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("[velmoria_lib][WARN] [velmoria:startup] Autostart entry not updated: "
                     "Failed to write autostart entry: "),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace velmoria::testing
