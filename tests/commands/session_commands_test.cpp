/*
 * Runs the listening clock by calling tick_session directly, so no test has to wait: each counted
 * tick adds 30 seconds. Ticks count while the playing flag is set and the paused flag is clear. At
 * 5400 seconds a break begins, playback is paused and a break-required event goes out. Resuming by
 * hand counts on past the limit and repeats the event, and the first counting tick after the
 * break's end starts again from zero.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "commands/command_call.hpp"
#include "core/clock.hpp"
#include "support/alsa_test_device.hpp"

namespace velmoria::testing {
namespace {

using nlohmann::json;

class SessionCommandsTest : public ::testing::Test {
 protected:
  AlsaTestDevice alsa{AlsaDeviceOptions{}};
  CommandStates app;

  // `count` ticks; the last one's outcome, with the events that all of them sent.
  CallOutcome tick(int count) {
    CallOutcome last;
    std::vector<std::pair<std::string, std::string>> events;
    for (int i = 0; i < count; ++i) {
      last = app("tick_session");
      // An outcome holds the events of its own call, so they are gathered here before the next
      // tick replaces it.
      events.insert(events.end(), last.events.begin(), last.events.end());
    }
    last.events = events;
    return last;
  }
};

TEST_F(SessionCommandsTest, OnlyTicksWhilePlayingUnpausedCount) {
  const std::string untouched =
      R"({"session_active":false,"elapsed_seconds":0,"remaining_seconds":5400,)"
      R"("break_required":false})";
  EXPECT_EQ(app("get_session_info").value(), untouched);
  EXPECT_EQ(app("tick_session").value(), untouched);
  // The flags are set directly and no engine is started, which shows that counting depends on the
  // flags alone.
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
  // Starts a real engine, so that the break has something to pause and toggle_playback something
  // to resume.
  ASSERT_EQ(app("set_manual_override", {{"contextType", "coding"}}).value(), "\"Coding\"");
  struct Step {
    const char* name;
    int ticks;
    bool resume_first;
    std::int64_t elapsed;
    std::size_t events;
    bool paused_after;
  };
  // Each row goes on from the one before. Elapsed is the running total, but events counts only
  // those of the row's own ticks: 179 ticks make 5370 seconds, one short of the limit, and the
  // next makes 5400.
  const Step steps[] = {
      {"up to the limit", 179, false, 5370, 0, false},
      {"the limit starts a break and pauses", 1, false, 5400, 1, true},
      {"paused by the break nothing counts", 1, false, 5400, 0, true},
      {"listening on counts and tells the page again", 1, true, 5430, 1, false},
      {"every further tick tells it again", 2, false, 5490, 2, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // The break has paused playback, and without this resume the tick would count nothing, as in
    // the row before.
    if (step.resume_first) {
      EXPECT_EQ(app("toggle_playback").value(), "true");
    }
    const CallOutcome outcome = tick(step.ticks);
    const json info = json::parse(outcome.value());
    const bool limit_reached = step.elapsed >= 5400;
    EXPECT_EQ(info["elapsed_seconds"], step.elapsed);
    // The remaining time stops at zero: at 5430 elapsed a plain subtraction would give -30.
    EXPECT_EQ(info["remaining_seconds"], limit_reached ? 0 : 5400 - step.elapsed);
    EXPECT_EQ(info["break_required"], limit_reached);
    EXPECT_EQ(info["session_active"], !limit_reached);
    ASSERT_EQ(outcome.events.size(), step.events);
    for (const auto& [event, payload] : outcome.events) {
      EXPECT_EQ(event, "break-required");
      EXPECT_EQ(payload, "null");
    }
    EXPECT_EQ(app.status()["is_paused"], step.paused_after);
    // Only the first tick at the limit starts the break.
    const json safety = json::parse(app("get_safety_status").value());
    // A second may pass between the start of the break and this reading, so 599 is accepted as
    // well as 600.
    EXPECT_GE(safety["break_remaining_seconds"], limit_reached ? 599 : 0);
    EXPECT_LE(safety["break_remaining_seconds"], limit_reached ? 600 : 0);
  }

  // The break's end has come: the next counting tick starts a fresh count, and nothing is sent
  // until the limit is counted again.
  app.safety->break_until.set(unix_seconds_now());
  // The old total of 5490 is dropped before the tick is counted, so the tick itself counts and the
  // answer is 30, not 0 or 5520.
  EXPECT_EQ(app("tick_session").value(),
            R"({"session_active":true,"elapsed_seconds":30,"remaining_seconds":5370,)"
            R"("break_required":false})");
  const json safety = json::parse(app("get_safety_status").value());
  EXPECT_EQ(safety["break_required"], false);
  EXPECT_EQ(safety["break_remaining_seconds"], 0);
  // The end time is removed, not merely left in the past, so the next limit can start a break of
  // its own.
  EXPECT_EQ(app.safety->break_until.get(), std::nullopt);
  // One tick is already counted, so 178 more give 179 × 30 = 5370, again one short of the limit.
  const CallOutcome before_limit = tick(178);
  EXPECT_EQ(json::parse(before_limit.value())["elapsed_seconds"], 5370);
  EXPECT_TRUE(before_limit.events.empty());
  const CallOutcome at_limit = tick(1);
  EXPECT_EQ(at_limit.events.size(), 1u);
  EXPECT_EQ(app.status()["is_paused"], true);
}

}  // namespace
}  // namespace velmoria::testing
