/*
 * Exercises the discomfort stop through the same commands the front end calls. The stop removes
 * the engine, starts a cooldown and logs a usage row, and the cases check that these effects hold
 * with or without an engine and when the row cannot be written. Sound comes back through
 * toggle_playback, not through a new override.
 */
#include <string>

#include <gtest/gtest.h>

#include "commands/command_call.hpp"
#include "support/alsa_test_device.hpp"

namespace velmoria::testing {
namespace {

using nlohmann::json;

class DiscomfortStopTest : public ::testing::Test {
 protected:
  // Declared before the states so that the device exists when they start an engine and is
  // destroyed after them.
  AlsaTestDevice alsa{AlsaDeviceOptions{}};
  CommandStates app;

  void expect_cooldown_and_row() {
    const json safety = json::parse(app("get_safety_status").value());
    EXPECT_EQ(safety["discomfort_active"], true);
    // The cooldown is 24 hours, 86400 seconds; the lower bound leaves room for one second passing
    // between the stop and this query.
    EXPECT_GE(safety["discomfort_remaining_seconds"], 86399);
    EXPECT_LE(safety["discomfort_remaining_seconds"], 86400);
    EXPECT_EQ(app("get_usage_stats", {{"days", 1}}).value(), R"([["DiscomfortStop",0]])");
  }
};

TEST_F(DiscomfortStopTest, StopsAtOnceAndStaysStoppedUntilPlay) {
  app("set_manual_override", {{"contextType", "coding"}});
  ASSERT_NE(app.engine(), nullptr);

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(app("discomfort_stop").value(), "null");
  const std::string logged = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(logged.find("[velmoria_lib::commands][WARN] Discomfort stop triggered — 24h cooldown "
                        "activated"),
            std::string::npos)
      << logged;

  EXPECT_EQ(app.engine(), nullptr);
  json status = app.status();
  EXPECT_EQ(status["is_playing"], false);
  EXPECT_EQ(status["is_paused"], false);
  EXPECT_EQ(status["transport_state"], "idle");
  expect_cooldown_and_row();

  // Neither an override nor listening time brings the sound back.
  app("set_manual_override", {{"contextType", "writing"}});
  EXPECT_EQ(app.engine(), nullptr);
  EXPECT_EQ(json::parse(app("tick_session").value())["elapsed_seconds"], 0);

  EXPECT_EQ(app("toggle_playback").value(), "true");
  ASSERT_NE(app.engine(), nullptr);
  // Alpha fits the writing override made while stopped; the earlier coding override would give
  // Beta.
  EXPECT_EQ(app.engine_params().beat_type, BeatType::Alpha);
  status = app.status();
  EXPECT_EQ(status["transport_state"], "playing");
  // The cooldown is reported on, it refuses nothing.
  EXPECT_EQ(json::parse(app("get_safety_status").value())["discomfort_active"], true);
}

TEST_F(DiscomfortStopTest, WithoutAnEngineTheCooldownAndTheRowHappenAllTheSame) {
  EXPECT_EQ(app("discomfort_stop").value(), "null");
  expect_cooldown_and_row();
  // The stop is remembered even though nothing was playing, so this override must not start an
  // engine.
  app("set_manual_override", {{"contextType", "coding"}});
  EXPECT_EQ(app.engine(), nullptr);
}

TEST_F(DiscomfortStopTest, ARefusedUsageRowDoesNotFailTheStop) {
  RawDatabase other(app.storage_fixture);
  // A second connection holds the write lock, so the usage insert is refused while the command
  // still answers null.
  other.hold_write_lock();
  EXPECT_EQ(app("discomfort_stop").value(), "null");
  other.release_write_lock();
  EXPECT_EQ(app("get_usage_stats", {{"days", 1}}).value(), "[]");
  EXPECT_EQ(json::parse(app("get_safety_status").value())["discomfort_active"], true);
}

}  // namespace
}  // namespace velmoria::testing
