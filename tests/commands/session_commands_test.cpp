#include <string>

#include <gtest/gtest.h>

#include "commands/command_call.hpp"
#include "commands/unix_time.hpp"
#include "support/alsa_test_device.hpp"

namespace velmoria::testing {
namespace {

using nlohmann::json;

class SessionCommandsTest : public ::testing::Test {
 protected:
  AlsaTestDevice alsa{AlsaDeviceOptions{}};
  CommandStates app;

  // `count` ticks while the audio plays; the last one's outcome.
  CallOutcome tick(int count) {
    CallOutcome last;
    for (int i = 0; i < count; ++i) last = app("tick_session");
    return last;
  }
};

TEST_F(SessionCommandsTest, OnlyTicksWhilePlayingUnpausedCount) {
  const std::string untouched =
      R"({"session_active":false,"elapsed_seconds":0,"remaining_seconds":5400,)"
      R"("break_required":false})";
  EXPECT_EQ(app("get_session_info").value(), untouched);
  EXPECT_EQ(app("tick_session").value(), untouched);
  app.audio->is_playing.set(true);
  app.audio->is_paused.set(true);
  const CallOutcome paused = app("tick_session");
  EXPECT_EQ(paused.value(), untouched);
  EXPECT_TRUE(paused.events.empty());

  app.audio->is_paused.set(false);
  const std::string counted =
      R"({"session_active":true,"elapsed_seconds":30,"remaining_seconds":5370,)"
      R"("break_required":false})";
  EXPECT_EQ(app("tick_session").value(), counted);
  // Reading the session counts nothing.
  EXPECT_EQ(app("get_session_info").value(), counted);
  EXPECT_EQ(app("get_session_info").value(), counted);
}

TEST_F(SessionCommandsTest, TheLimitStartsATenMinuteBreakThatEndsBeforeTheNextCount) {
  ASSERT_EQ(app("set_manual_override", {{"contextType", "coding"}}).value(), "\"Coding\"");
  struct Step {
    int ticks;
    bool resume_first;
    std::int64_t elapsed, remaining;
    bool break_required;
    std::size_t events;
    bool paused_after;
  };
  const Step steps[] = {
      {179, false, 5370, 30, false, 0, false},
      // The 180th counting tick reaches the limit: a break starts and the audio pauses.
      {1, false, 5400, 0, true, 1, true},
      // Paused by the break: nothing counts.
      {1, false, 5400, 0, true, 0, true},
      // Listening on during the break counts, but starts no second break.
      {1, true, 5430, 0, true, 0, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.elapsed);
    if (step.resume_first) {
      EXPECT_EQ(app("toggle_playback").value(), "true");
    }
    const CallOutcome outcome = tick(step.ticks);
    const json info = json::parse(outcome.value());
    EXPECT_EQ(info["elapsed_seconds"], step.elapsed);
    EXPECT_EQ(info["remaining_seconds"], step.remaining);
    EXPECT_EQ(info["break_required"], step.break_required);
    EXPECT_EQ(info["session_active"], !step.break_required);
    ASSERT_EQ(outcome.events.size(), step.events);
    if (step.events == 1) {
      EXPECT_EQ(outcome.events[0].first, "break-required");
      EXPECT_EQ(outcome.events[0].second, "null");
      EXPECT_EQ(app.target_volume(), 0.0f);
      const json safety = json::parse(app("get_safety_status").value());
      EXPECT_GE(safety["break_remaining_seconds"], 599);
      EXPECT_LE(safety["break_remaining_seconds"], 600);
    }
    EXPECT_EQ(app.status()["is_paused"], step.paused_after);
  }

  // The break's end has come: the next counting tick starts a fresh count.
  app.safety->break_until.set(unix_seconds_now());
  EXPECT_EQ(app("tick_session").value(),
            R"({"session_active":true,"elapsed_seconds":30,"remaining_seconds":5370,)"
            R"("break_required":false})");
  const json safety = json::parse(app("get_safety_status").value());
  EXPECT_EQ(safety["break_required"], false);
  EXPECT_EQ(safety["break_remaining_seconds"], 0);
  EXPECT_EQ(app.safety->break_until.get(), std::nullopt);

  // And the next limit brings the next break.
  EXPECT_EQ(tick(179).events.size(), 1u);
}

}  // namespace
}  // namespace velmoria::testing
