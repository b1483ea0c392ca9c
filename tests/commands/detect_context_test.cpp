#include "commands/detect_context.hpp"

#include <gtest/gtest.h>

#include <string>

#include "commands/command_call.hpp"
#include "support/alsa_test_device.hpp"
#include "support/scoped_env.hpp"

namespace velmoria {
namespace {

constexpr std::int64_t START = 1'700'000'000'000;

// No X server: every cycle sees "Unknown"/"Unknown", which is Ambient at noon. Audio goes to a
// file device, so a playing context gets a real engine.
class DetectContext : public ::testing::Test {
 protected:
  DetectContext()
      : no_display_("DISPLAY", std::nullopt),
        device_({.keep_output = false}),
        detector_([this] { return now_; }, [] { return 12; }) {}

  DetectionResult cycle_at(std::int64_t time) {
    now_ = time;
    return detect_context(audio_, detector_, *storage_.storage, safety_, mappings_);
  }

  testing::ScopedEnv no_display_;
  testing::AlsaTestDevice device_;
  std::int64_t now_ = START;
  AudioState audio_;
  ContextDetector detector_;
  StateRegistry states_;
  testing::StorageFixture storage_{states_};
  SafetyState safety_;
  MappingRules mappings_;
};

TEST_F(DetectContext, FailedQueryIsClassifiedAndStored) {
  ::testing::internal::CaptureStdout();
  const DetectionResult result = cycle_at(START + 1000);
  const std::string log = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(result.context_type, ContextType::Ambient);
  EXPECT_EQ(result.app_name, "Unknown");
  EXPECT_EQ(result.window_title, "Unknown");
  EXPECT_FALSE(result.url);
  EXPECT_EQ(result.detected_at, START + 1000);
  ASSERT_TRUE(detector_.last_detection.get());
  EXPECT_EQ(detector_.last_detection.get()->detected_at, START + 1000);
  EXPECT_EQ(detector_.last_activity_ms.get(), START + 1000);
  ASSERT_TRUE(audio_.profile.get());
  EXPECT_EQ(audio_.profile.get()->beat_type, BeatType::Alpha);

  EXPECT_NE(log.find("[velmoria_lib::commands][INFO] [velmoria:audio] detect_context called — "
                     "browser_url=None\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[velmoria_lib::commands][WARN] Could not detect active window: X11: "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[velmoria_lib::commands][INFO] [velmoria:audio] active window: "
                     "app=Unknown, title=Unknown\n"),
            std::string::npos)
      << log;
}

TEST_F(DetectContext, BrowserUrlInDebugForm) {
  detector_.browser_url.set("https://a.example/\"q\"\\\n\x01");
  ::testing::internal::CaptureStdout();
  const DetectionResult result = cycle_at(START);
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(result.url, "https://a.example/\"q\"\\\n\x01");
  EXPECT_NE(log.find("browser_url=Some(\"https://a.example/\\\"q\\\"\\\\\\n\\u{1}\")\n"),
            std::string::npos)
      << log;
}

TEST_F(DetectContext, IdleTimeoutBoundary) {
  // Two cycles exactly the timeout apart stay automatic and move the last activity on.
  EXPECT_EQ(cycle_at(START + IDLE_TIMEOUT_MS).context_type, ContextType::Ambient);
  EXPECT_EQ(detector_.last_activity_ms.get(), START + IDLE_TIMEOUT_MS);

  // One millisecond more is idle: the beat pauses and the stored record stays the last one.
  const DetectionResult idle = cycle_at(START + 2 * IDLE_TIMEOUT_MS + 1);
  EXPECT_EQ(idle.context_type, ContextType::Idle);
  EXPECT_EQ(idle.app_name, "Unknown");
  EXPECT_EQ(idle.detected_at, START + 2 * IDLE_TIMEOUT_MS + 1);
  EXPECT_FALSE(audio_.profile.get());
  EXPECT_EQ(detector_.last_detection.get()->detected_at, START + IDLE_TIMEOUT_MS);
}

TEST_F(DetectContext, IdleResultCountsAsActivity) {
  const std::int64_t idle_at = START + IDLE_TIMEOUT_MS + 1;
  EXPECT_EQ(cycle_at(idle_at).context_type, ContextType::Idle);
  EXPECT_EQ(detector_.last_activity_ms.get(), idle_at);

  // Within the timeout of the idle result the next cycle is classified again...
  EXPECT_EQ(cycle_at(idle_at + IDLE_TIMEOUT_MS).context_type, ContextType::Ambient);
  EXPECT_EQ(detector_.last_detection.get()->detected_at, idle_at + IDLE_TIMEOUT_MS);
  // ...and a later pause of more than the timeout is idle again.
  EXPECT_EQ(cycle_at(idle_at + 2 * IDLE_TIMEOUT_MS + 1).context_type, ContextType::Idle);
}

TEST_F(DetectContext, ClockSetBackIsWithinTimeout) {
  const DetectionResult result = cycle_at(START - 86'400'000);
  EXPECT_EQ(result.context_type, ContextType::Ambient);
  EXPECT_EQ(detector_.last_activity_ms.get(), START - 86'400'000);
}

TEST_F(DetectContext, OverrideHeldPastTimeout) {
  detector_.manual_override.set(ContextType::Coding);
  detector_.auto_detect_enabled.set(false);
  for (const std::int64_t at : {START + 1000, START + IDLE_TIMEOUT_MS + 5000}) {
    const DetectionResult result = cycle_at(at);
    EXPECT_EQ(result.context_type, ContextType::Coding);
    EXPECT_EQ(result.app_name, "Manual Override");
    EXPECT_EQ(result.window_title, "");
    EXPECT_FALSE(result.url);
    EXPECT_EQ(result.detected_at, at);
    EXPECT_EQ(detector_.last_detection.get()->app_name, "Manual Override");
    EXPECT_EQ(detector_.last_activity_ms.get(), START);
  }
  ASSERT_TRUE(audio_.profile.get());
  EXPECT_EQ(audio_.profile.get()->beat_type, BeatType::Beta);

  // The override did not count as activity: the first automatic cycle after it is idle, the
  // one after that is classified.
  {
    const std::lock_guard<std::mutex> held(detector_.lock);
    resume_detection(detector_);
  }
  EXPECT_EQ(cycle_at(START + IDLE_TIMEOUT_MS + 6000).context_type, ContextType::Idle);
  EXPECT_EQ(cycle_at(START + IDLE_TIMEOUT_MS + 9000).context_type, ContextType::Ambient);
}

TEST_F(DetectContext, NoEngineAfterDiscomfortStop) {
  cycle_at(START + 1000);
  stop_audio_for_discomfort(audio_);
  const DetectionResult result = cycle_at(START + 4000);
  EXPECT_EQ(result.context_type, ContextType::Ambient);
  EXPECT_EQ(audio_.engine.with_lock([](const auto& engine) { return engine == nullptr; }), true);
  EXPECT_FALSE(audio_.is_playing.get());
}

}  // namespace
}  // namespace velmoria
