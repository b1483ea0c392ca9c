#include <signal.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "commands/command_call.hpp"
#include "support/alsa_test_device.hpp"
#include "support/scoped_env.hpp"
#include "support/text_occurrences.hpp"
#include "support/x11_client.hpp"
#include "support/xvfb.hpp"

namespace velmoria::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

TEST(DetectionFaults, AnXServerThatDiesMidRunLeavesDetectionClassifyingUnknown) {
  AlsaTestDevice device;
  auto server = std::make_unique<Xvfb>();
  ScopedEnv display("DISPLAY", server->display());
  CommandStates states;
  {
    X11Client client(server->display());
    const xcb_window_t window = client.create_window();
    client.set_net_wm_name(window, "main.cpp - Visual Studio Code");
    client.set_active_window(window);
    const json first = json::parse(states("detect_context").value());
    EXPECT_EQ(first["window_title"], "main.cpp - Visual Studio Code");
    EXPECT_EQ(first["context_type"], "Coding");
  }

  ::kill(server->pid(), SIGKILL);
  ::testing::internal::CaptureStdout();
  std::vector<json> later;
  for (int cycle = 0; cycle < 3; ++cycle) {
    later.push_back(json::parse(states("detect_context").value()));
  }
  const json status = json::parse(states("get_status").value());
  const std::string out = ::testing::internal::GetCapturedStdout();
  server.reset();

  for (const json& detection : later) {
    EXPECT_EQ(detection["app_name"], "Unknown");
    EXPECT_EQ(detection["window_title"], "Unknown");
    // Unknown/Unknown is Ambient by day and SleepPrep at night.
    EXPECT_TRUE(detection["context_type"] == "Ambient" || detection["context_type"] == "SleepPrep")
        << detection;
  }
  EXPECT_EQ(
      occurrences(out, "[velmoria_lib::commands][WARN] Could not detect active window: X11: "), 3u)
      << out;
  EXPECT_EQ(status["app_name"], "Unknown");
  EXPECT_EQ(status["audio_error"], nullptr);
}

}  // namespace
}  // namespace velmoria::testing
