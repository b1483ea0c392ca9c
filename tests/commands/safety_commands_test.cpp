/*
 * Checks the safety commands in two places: the SafetyState in memory, read through
 * get_safety_status, and the preference rows, read through RawDatabase. An acknowledgement needs
 * both of its flags and changes both places, whereas a stored acceptance alone still leaves this
 * run asking again. Gamma has to be confirmed before it can be enabled. The last test locks the
 * database to show which changes in memory outlast a refused write.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/command_call.hpp"
#include "commands/safety_state.hpp"
#include "core/app_identity.hpp"

namespace velmoria::testing {
namespace {

using nlohmann::json;

class SafetyCommandsTest : public ::testing::Test {
 protected:
  // The body runs after all members are built, so safety is already set here although it is
  // declared last.
  SafetyCommandsTest() { states.manage(safety); }

  json status() { return json::parse(call(states, "get_safety_status").value()); }

  StateRegistry states;
  // Takes the registry above it, and raw takes this fixture in turn, so the three have to stay in
  // this order.
  StorageFixture fixture{states};
  RawDatabase raw{fixture};
  std::shared_ptr<SafetyState> safety = std::make_shared<SafetyState>();
};

TEST_F(SafetyCommandsTest, AFreshRunReportsEveryInitialValue) {
  // The whole text is compared, which fixes the key order too. The session limit of 5400 seconds
  // is 90 minutes.
  EXPECT_EQ(call(states, "get_safety_status").value(),
            R"({"acknowledged":false,"read_and_understood":false,"no_listed_conditions":false,)"
            R"("requires_reack":true,"continuous_play_seconds":0,"break_required":false,)"
            R"("break_remaining_seconds":0,"gamma_enabled":false,"gamma_confirmed":false,)"
            R"("discomfort_active":false,"discomfort_remaining_seconds":0,)"
            R"("max_session_seconds":5400})");
  EXPECT_EQ(call(states, "is_safety_accepted").value(), "false");
}

TEST_F(SafetyCommandsTest, TheStatusFollowsEachSafetyCommand) {
  struct Step {
    std::string command;
    json payload;
    bool acknowledged, read_and_understood, no_listed_conditions, requires_reack;
    std::string stored_accepted;
  };
  // The steps share one state and run in order. The second has only one flag set, so it stores
  // false over the true of the first; the third has both and is the only one to clear
  // requires_reack.
  const std::vector<Step> steps = {
      // A stored acceptance is reported, but this run still asks again.
      {"accept_safety_warning", json::object(), true, false, false, true, "true"},
      {"acknowledge_safety",
       {{"readAndUnderstood", true}, {"noListedConditions", false}},
       false,
       true,
       false,
       true,
       "false"},
      {"acknowledge_safety",
       {{"readAndUnderstood", true}, {"noListedConditions", true}},
       true,
       true,
       true,
       false,
       "true"},
      {"acknowledge_safety",
       {{"readAndUnderstood", false}, {"noListedConditions", true}},
       false,
       false,
       true,
       true,
       "false"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command + " " + step.payload.dump());
    call(states, step.command, step.payload).value();
    const json now = status();
    EXPECT_EQ(now["acknowledged"], step.acknowledged);
    EXPECT_EQ(now["read_and_understood"], step.read_and_understood);
    EXPECT_EQ(now["no_listed_conditions"], step.no_listed_conditions);
    EXPECT_EQ(now["requires_reack"], step.requires_reack);
    EXPECT_EQ(raw.pref("safety_warning_accepted"), step.stored_accepted);
    // This command follows the stored row, not the memory of this run: after the first step it
    // answers true while requires_reack is still true.
    EXPECT_EQ(call(states, "is_safety_accepted").value(), step.stored_accepted);
  }
}

TEST_F(SafetyCommandsTest, AnAcknowledgementIsAnsweredAndStoredWithItsTimeAndVersion) {
  const json ack = json::parse(call(states, "acknowledge_safety",
                                    {{"readAndUnderstood", true}, {"noListedConditions", true}})
                                   .value());
  EXPECT_EQ(ack["accepted"], true);
  EXPECT_EQ(ack["app_version"], APP_VERSION);
  EXPECT_EQ(raw.pref("safety_ack_version"), APP_VERSION);
  // The stored row is the same number as in the answer, written as decimal text, so the two cannot
  // come from separate clock readings.
  EXPECT_EQ(raw.pref("safety_ack_timestamp"), std::to_string(ack["timestamp"].get<std::int64_t>()));
  // Thirteen digits mean milliseconds since the Unix epoch; seconds would have ten.
  EXPECT_EQ(raw.pref("safety_ack_timestamp").size(), 13u);
  // The parsed form sorts its keys, so the order is checked on the text itself.
  const std::string text = call(states, "acknowledge_safety",
                                {{"readAndUnderstood", true}, {"noListedConditions", true}})
                               .value();
  EXPECT_EQ(text.rfind(R"({"accepted":true,"read_and_understood":true,)"
                       R"("no_listed_conditions":true,"timestamp":)",
                       0),
            0u);
  // The closing brace is part of the search, so the version has to be the last key.
  EXPECT_NE(text.find(R"(,"app_version":")" + std::string(APP_VERSION) + R"("})"),
            std::string::npos);
}

TEST_F(SafetyCommandsTest, GammaNeedsTheSecondConfirmationFirst) {
  EXPECT_EQ(call(states, "enable_gamma").error(),
            "Gamma band requires secondary safety confirmation");
  EXPECT_EQ(status()["gamma_enabled"], false);
  EXPECT_EQ(raw.pref("gamma_enabled"), "<none>");

  EXPECT_EQ(call(states, "confirm_gamma_warning").value(), "null");
  EXPECT_EQ(status()["gamma_confirmed"], true);
  EXPECT_EQ(call(states, "enable_gamma").value(), "null");
  // Enabling twice is accepted and changes nothing further.
  EXPECT_EQ(call(states, "enable_gamma").value(), "null");
  EXPECT_EQ(status()["gamma_enabled"], true);
  EXPECT_EQ(raw.pref("gamma_enabled"), "true");
}

TEST_F(SafetyCommandsTest, ARefusedWriteKeepsTheAcknowledgementButNotGamma) {
  // From here on the commands' writes are refused, while their reads still answer.
  raw.hold_write_lock();

  EXPECT_EQ(call(states, "acknowledge_safety",
                 {{"readAndUnderstood", true}, {"noListedConditions", true}})
                .error(),
            "database is locked");
  // The confirmation has to come first here too; without it enable_gamma would fail for lack of it
  // and never show the database error.
  call(states, "confirm_gamma_warning");
  EXPECT_EQ(call(states, "enable_gamma").error(), "database is locked");
  EXPECT_EQ(call(states, "accept_safety_warning").error(), "database is locked");

  const json now = status();
  // The user's acknowledgement holds for this run even though the call answered with an error.
  EXPECT_EQ(now["acknowledged"], true);
  EXPECT_EQ(now["requires_reack"], false);
  // Gamma stays off: an answered failure must not let Gamma mappings play.
  EXPECT_EQ(now["gamma_enabled"], false);
  EXPECT_EQ(now["gamma_confirmed"], true);
  // Reads the stored value, and since nothing was written it says false while the memory says
  // acknowledged.
  EXPECT_EQ(call(states, "is_safety_accepted").value(), "false");

  raw.release_write_lock();
  // Looked up after the release, so the missing row shows that the refused write was not made up
  // for later.
  EXPECT_EQ(raw.pref("safety_ack_timestamp"), "<none>");
}

}  // namespace
}  // namespace velmoria::testing
