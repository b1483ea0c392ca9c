/*
 * Drives the override commands through the CommandStates dispatcher and judges them from outside:
 * by the answer text, by the status JSON and by the engine's target volume. A recognised context
 * name pins that context and turns automatic detection off, while the text auto, an empty text or
 * resume_auto_detect hands control back. Each test gets its own ALSA test device and fresh states,
 * so no override or engine carries over. Inside a test the calls build on each other, so their
 * order matters.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/command_call.hpp"
#include "support/alsa_test_device.hpp"
#include "support/scoped_env.hpp"

namespace velmoria::testing {
namespace {

using nlohmann::json;

class OverrideCommandsTest : public ::testing::Test {
 protected:
  // Declared before app so that the device exists when app is built and, as members are destroyed
  // in reverse order, is still there when app goes.
  AlsaTestDevice alsa{AlsaDeviceOptions{}};
  CommandStates app;
};

TEST_F(OverrideCommandsTest, NamesAndAliasesPinTheirContextInAnyCase) {
  struct Case {
    std::string sent;
    std::string answer;  // empty: "Unknown: " and the text as sent
  };
  // Names match without regard to ASCII case, and an alias answers with the name of its context,
  // so video gives PassiveWatch. Nothing is trimmed or folded beyond that: a leading or trailing
  // space or full-width letters make the name unknown.
  const std::vector<Case> cases = {
      {"Coding", "Coding"},
      {"coding", "Coding"},
      {"CODING", "Coding"},
      {"PassiveWatch", "PassiveWatch"},
      {"video", "PassiveWatch"},
      {"default", "Ambient"},
      {"email", "Communication"},
      {"Meditation", "Relaxation"},
      {"sleep", "SleepPrep"},
      {"GAME", "Gaming"},
      {"Music", "Music"},
      {" auto", ""},
      {"idle", ""},
      {"focus", ""},
      {"coding ", ""},
      {"ＣＯＤＩＮＧ", ""},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.sent);
    // Clears what the previous case pinned. Without it the rejected " auto" would still show the
    // Music override from the case before, and the null check would fail.
    app("resume_auto_detect");
    const CallOutcome outcome = app("set_manual_override", {{"contextType", each.sent}});
    const json status = app.status();
    if (each.answer.empty()) {
      EXPECT_EQ(outcome.error(), "Unknown: " + each.sent);
      EXPECT_EQ(status["manual_override"], nullptr);
      EXPECT_EQ(status["auto_detect_enabled"], true);
    } else {
      EXPECT_EQ(outcome.value(), json(each.answer).dump());
      EXPECT_EQ(status["manual_override"], each.answer);
      EXPECT_EQ(status["auto_detect_enabled"], false);
    }
  }
}

TEST_F(OverrideCommandsTest, AutoOrAnEmptyTextHandsBackToDetection) {
  for (const std::string sent : {"auto", "Auto", "AUTO", ""}) {
    // Pins a context again in each round, so the null override below comes from the call under
    // test and not from an earlier round.
    app("set_manual_override", {{"contextType", "writing"}});
    EXPECT_EQ(app("set_manual_override", {{"contextType", sent}}).value(), "\"auto\"") << sent;
    const json status = app.status();
    EXPECT_EQ(status["manual_override"], nullptr);
    EXPECT_EQ(status["auto_detect_enabled"], true);
  }
  EXPECT_EQ(app("resume_auto_detect").value(), "\"auto\"");
}

TEST_F(OverrideCommandsTest, AnUnknownNameLeavesTheOverrideAndTheBeat) {
  app("set_manual_override", {{"contextType", "coding"}});
  EXPECT_EQ(app("set_manual_override", {{"contextType", "focus"}}).error(), "Unknown: focus");
  // Arguments are looked up by the exact key contextType, so the snake case spelling counts as a
  // missing key.
  EXPECT_EQ(app("set_manual_override", {{"context_type", "writing"}}).error(),
            "invalid args `contextType` for command `set_manual_override`: command "
            "set_manual_override missing required key contextType");
  EXPECT_TRUE(app("set_manual_override", {{"contextType", 3}}).rejected);
  const json status = app.status();
  // Three failed calls lie between the first override and this status, and none of them has moved
  // the context, the beat or the volume.
  EXPECT_EQ(status["manual_override"], "Coding");
  EXPECT_EQ(status["beat_type"], "Beta");
  EXPECT_EQ(app.target_volume(), 0.025f);
}

TEST_F(OverrideCommandsTest, TheBeatSwitchesAtOnceWhileTheShownDetectionStays) {
  // Seeds a detection that differs from the context pinned next, so the status shows which fields
  // come from the detection and which from the override.
  app.detector->last_detection.set(
      DetectionResult{ContextType::Writing, "libreoffice", "Draft", std::nullopt, 1});
  app("set_manual_override", {{"contextType", "coding"}});
  json status = app.status();
  EXPECT_EQ(status["context_type"], "Writing");
  EXPECT_EQ(status["app_name"], "libreoffice");
  EXPECT_EQ(status["window_title"], "Draft");
  EXPECT_EQ(status["beat_type"], "Beta");
  EXPECT_EQ(status["beat_frequency"], 15.0);

  // A pause context fades the running engine out.
  EXPECT_EQ(app("set_manual_override", {{"contextType", "meeting"}}).value(), "\"Meeting\"");
  // Meeting has no beat, so the target volume drops to zero, but the engine is kept and the paused
  // flag stays clear. That is why the transport still reads playing.
  status = app.status();
  EXPECT_EQ(status["beat_type"], "None");
  EXPECT_EQ(status["beat_frequency"], 0.0);
  EXPECT_EQ(app.target_volume(), 0.0f);
  EXPECT_EQ(status["transport_state"], "playing");
}

TEST_F(OverrideCommandsTest, TheNextDetectionAnswersAndStoresTheOverride) {
  // With DISPLAY taken away the detection answers with the app name Unknown, which gives the test
  // a known starting point.
  ScopedEnv no_display("DISPLAY", std::nullopt);
  const json detected = json::parse(app("detect_context").value());
  EXPECT_EQ(detected["app_name"], "Unknown");
  EXPECT_EQ(detected["url"], nullptr);
  EXPECT_TRUE(detected["detected_at"].is_number_integer());
  EXPECT_EQ(app.status()["app_name"], "Unknown");

  app("set_manual_override", {{"contextType", "relax"}});
  // Pinning alone does not rewrite the stored detection; the detect_context call that follows
  // does.
  EXPECT_EQ(app.status()["app_name"], "Unknown");
  const std::string answer = app("detect_context").value();
  // Finding the prefix at position 0 is a starts-with test: it fixes the key order and leaves out
  // the detection time, which differs on each run.
  EXPECT_EQ(answer.rfind(R"({"context_type":"Relaxation","app_name":"Manual Override",)"
                         R"("window_title":"","url":null,"detected_at":)",
                         0),
            0u)
      << answer;
  const json status = app.status();
  EXPECT_EQ(status["context_type"], "Relaxation");
  EXPECT_EQ(status["app_name"], "Manual Override");
  EXPECT_EQ(status["window_title"], "");
  EXPECT_EQ(status["beat_type"], "Theta");
}

}  // namespace
}  // namespace velmoria::testing
