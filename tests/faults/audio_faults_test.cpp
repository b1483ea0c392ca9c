#include <alsa/asoundlib.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

#include "audio/binaural/binaural_engine.hpp"
#include "commands/command_call.hpp"
#include "fault_support.hpp"
#include "support/alsa_test_device.hpp"
#include "support/eventually.hpp"
#include "support/scoped_env.hpp"

namespace velmoria::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// A default device whose samples go down a pipe to a reader that leaves after a few periods:
// the stream starts and plays, then every further write fails, as when a device goes away.
class VanishingDevice {
 public:
  VanishingDevice() : home_("HOME", dir_.path().string()) {
    write_file(dir_.path() / ".asoundrc",
               "pcm.!default {\n  type file\n  slave.pcm \"null\"\n"
               "  file \"|head -c 65536 > /dev/null\"\n  format \"raw\"\n}\n");
    snd_config_update_free_global();
    // A write to the departed reader must fail with EPIPE, not end the test program.
    previous_ = std::signal(SIGPIPE, SIG_IGN);
  }
  ~VanishingDevice() {
    std::signal(SIGPIPE, previous_);
    snd_config_update_free_global();
  }
  VanishingDevice(const VanishingDevice&) = delete;
  VanishingDevice& operator=(const VanishingDevice&) = delete;

 private:
  TempDir dir_;
  ScopedEnv home_;
  void (*previous_)(int) = SIG_DFL;
};

TEST(AudioFaults, ADeviceFailingWhilePlayingIsReportedOnceAndTheProgramGoesOn) {
  const std::filesystem::path diag_file = diag_data_dir() / "velmoria-diag.log";
  VanishingDevice device;
  CommandStates states;
  const auto status = [&] { return states.status(); };

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(states("set_manual_override", {{"contextType", "coding"}}).value(), "\"Coding\"");
  EXPECT_EQ(status()["transport_state"], "playing");
  const bool reported = eventually([&] {
    return read_file(diag_file).find("[velmoria:audio] Stream error: ") != std::string::npos;
  });

  // The failed stream falls silent; the engine, the state and every command carry on.
  EXPECT_EQ(status()["transport_state"], "playing");
  EXPECT_EQ(status()["audio_error"], nullptr);
  EXPECT_EQ(states("set_volume", {{"volume", 0.1}}).value(), "null");
  EXPECT_EQ(states("toggle_playback").value(), "false");
  EXPECT_EQ(status()["transport_state"], "paused");
  EXPECT_EQ(states("discomfort_stop").value(), "null");
  EXPECT_EQ(status()["transport_state"], "idle");
  const std::string out = ::testing::internal::GetCapturedStdout();

  ASSERT_TRUE(reported);
  const std::string diag = read_file(diag_file);
  const std::size_t first = diag.find("Stream error: ");
  EXPECT_EQ(diag.find("Stream error: ", first + 1), std::string::npos) << diag;
  EXPECT_NE(out.find("[velmoria_lib::audio::binaural][ERROR] [velmoria:audio] Stream error: "),
            std::string::npos);
}

TEST(AudioLoad, AThousandEnginesComeAndGoLeavingNoThreadOrDescriptor) {
  AlsaTestDevice device;
  const BeatProfile profile{10.0f, 200.0f, 0.025f, BeatType::Alpha};
  // One engine first: what the first one starts for good (a sanitizer's helper thread, ALSA's
  // configuration) is not left over by the cycles.
  ASSERT_TRUE(BinauralEngine::create(profile));
  std::this_thread::sleep_for(100ms);
  const std::size_t threads = thread_count();
  const std::size_t fds = open_fd_count();
  for (int cycle = 1; cycle <= 1000; ++cycle) {
    {
      auto engine = BinauralEngine::create(profile);
      ASSERT_TRUE(engine) << "cycle " << cycle << ": " << engine.error();
    }
    // A joined thread can linger in /proc for a moment, longer on a loaded machine, so the count
    // is awaited every hundred cycles: a leak would show as a hundred threads more.
    if (cycle % 100 == 0) {
      ASSERT_TRUE(eventually([&] { return thread_count() == threads; }))
          << "after cycle " << cycle << ": " << thread_count() << " threads, " << threads
          << " before";
    }
  }
  EXPECT_EQ(open_fd_count(), fds);
}

}  // namespace
}  // namespace velmoria::testing
