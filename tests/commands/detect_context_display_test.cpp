/*
 * Runs one detection cycle against a real X server whose active window belongs to a child process,
 * and checks the result, the stored record and the log together.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/command_call.hpp"
#include "commands/detect_context.hpp"
#include "support/child_process.hpp"
#include "support/scoped_env.hpp"
#include "support/x11_client.hpp"
#include "support/xvfb.hpp"

namespace velmoria {
namespace {

TEST(DetectContextDisplay, ForegroundWindowDecidesTheContext) {
  testing::Xvfb xvfb;
  // The client is handed the display name, but detect_context takes none, so DISPLAY has to point
  // at the same server before the cycle runs.
  testing::ScopedEnv display("DISPLAY", xvfb.display());
  testing::X11Client client(xvfb.display());
  testing::Child child("sleep", "30");
  ASSERT_GT(child.pid(), 0u);
  const xcb_window_t window = client.create_window();
  client.set_net_wm_name(window, "Zoom: Weekly Meeting");
  // The pid leads to the application name: the child runs sleep, so app_name is expected to be
  // "sleep" and Meeting has to come from the title.
  client.set_net_wm_pid(window, child.pid());
  client.set_active_window(window);

  AudioState audio;
  // A fixed clock makes detected_at an exact value.
  ContextDetector detector([] { return std::int64_t{1'700'000'000'000}; });
  StateRegistry states;
  const testing::StorageFixture storage(states);
  SafetyState safety;
  MappingRules mappings;
  ::testing::internal::CaptureStdout();
  const DetectionResult result =
      detect_context(audio, detector, *storage.storage, safety, mappings);
  const std::string log = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(result.context_type, ContextType::Meeting);
  EXPECT_EQ(result.app_name, "sleep");
  EXPECT_EQ(result.window_title, "Zoom: Weekly Meeting");
  EXPECT_EQ(result.detected_at, 1'700'000'000'000);
  ASSERT_TRUE(detector.last_detection.get());
  EXPECT_EQ(detector.last_detection.get()->context_type, ContextType::Meeting);
  EXPECT_EQ(log.find("Could not detect active window"), std::string::npos) << log;
  EXPECT_NE(log.find("[velmoria:audio] active window: app=sleep, title=Zoom: Weekly Meeting\n"),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace velmoria
