#include "audio/binaural/binaural_engine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "audio/binaural/phase_wrap.hpp"
#include "audio/output/output_error.hpp"
#include "diag_file.hpp"
#include "support/alsa_test_device.hpp"
#include "support/process_threads.hpp"

namespace velmoria {
namespace {

using testing::AlsaDeviceOptions;
using testing::AlsaFault;
using testing::AlsaTestDevice;
using testing::channel_samples;
using testing::peak;
using testing::thread_count;
using testing::tone_amplitude;

// A beat of 10 Hz around a 200 Hz carrier gives 200 - 5 = 195 Hz on the left and 200 + 5 = 205 Hz
// on the right, each with amplitude 0.2.
constexpr BeatProfile PROFILE{10.0f, 200.0f, 0.2f, BeatType::Alpha};
// The number of frames in one second at 48 kHz. Over a full second a tone of a whole number of
// hertz completes whole cycles, so neighbouring tones do not leak into each other's measurement.
constexpr std::size_t SECOND = 48000;

// Plays until the device holds `frames` frames of `channels` channels, then destroys the engine.
std::vector<float> play(AlsaTestDevice& device, const BeatProfile& profile, unsigned channels,
                        std::size_t frames) {
  auto engine = BinauralEngine::create(profile);
  // The error text is only evaluated when the check fails, so error() is not called on a result
  // that holds an engine.
  EXPECT_TRUE(engine.has_value()) << engine.error();
  if (!engine) return {};
  // The device counts single samples, not frames: one second of six channels is 6 * 48000 =
  // 288000.
  EXPECT_TRUE(device.wait_for_samples(frames * channels));
  // Destroying the engine ends the playback, so the recording no longer grows while it is read.
  engine->reset();
  return device.read_samples();
}

TEST(BinauralEngineTest, StereoCarriesTheTwoTonesOnTheirOwnChannels) {
  AlsaTestDevice device(AlsaDeviceOptions{.keep_output = true});
  const std::vector<float> samples = play(device, PROFILE, 2, SECOND);
  const auto left = channel_samples(samples, 2, 0, 0, SECOND);
  const auto right = channel_samples(samples, 2, 1, 0, SECOND);
  EXPECT_NEAR(tone_amplitude(left, 195.0, 48000.0), 0.2, 0.002);
  // The other channel's tone must stay below 1 percent of the volume, which shows that the two are
  // not mixed.
  EXPECT_LT(tone_amplitude(left, 205.0, 48000.0), 0.002);
  EXPECT_NEAR(tone_amplitude(right, 205.0, 48000.0), 0.2, 0.002);
  EXPECT_LT(tone_amplitude(right, 195.0, 48000.0), 0.002);
}

TEST(BinauralEngineTest, OneChannelCarriesTheAverageOfTheTwoTones) {
  AlsaTestDevice device(AlsaDeviceOptions{.channels = 1, .keep_output = true});
  const std::vector<float> samples = play(device, PROFILE, 1, SECOND);
  const auto mono = channel_samples(samples, 1, 0, 0, SECOND);
  // The average (left + right) / 2 leaves each tone with half its amplitude: 0.2 / 2 = 0.1.
  EXPECT_NEAR(tone_amplitude(mono, 195.0, 48000.0), 0.1, 0.002);
  EXPECT_NEAR(tone_amplitude(mono, 205.0, 48000.0), 0.1, 0.002);
  // The mix pulses around 200 Hz but holds no tone at the carrier itself.
  EXPECT_LT(tone_amplitude(mono, 200.0, 48000.0), 0.01);
}

TEST(BinauralEngineTest, ChannelsBeyondTheSecondAreSilent) {
  AlsaTestDevice device(AlsaDeviceOptions{.channels = 6, .keep_output = true});
  const std::vector<float> samples = play(device, PROFILE, 6, SECOND);
  // Makes sure there is a full second to look at, so that a short recording cannot pass as
  // silence.
  ASSERT_GE(samples.size(), 6u * SECOND);
  for (unsigned channel = 2; channel < 6; ++channel) {
    EXPECT_EQ(peak(channel_samples(samples, 6, channel)), 0.0f) << channel;
  }
  EXPECT_NEAR(tone_amplitude(channel_samples(samples, 6, 0, 0, SECOND), 195.0, 48000.0), 0.2,
              0.002);
  EXPECT_NEAR(tone_amplitude(channel_samples(samples, 6, 1, 0, SECOND), 205.0, 48000.0), 0.2,
              0.002);
}

TEST(BinauralEngineTest, NewEngineHasFullAmplitudeFromItsFirstBuffer) {
  AlsaTestDevice device(AlsaDeviceOptions{.keep_output = true});
  const std::vector<float> samples = play(device, PROFILE, 2, 1200);
  // 195 Hz at 48 kHz peaks within its first quarter period (62 frames).
  EXPECT_NEAR(peak(channel_samples(samples, 2, 0, 0, 62)), 0.2f, 1e-4f);
  // The right tone peaks a little sooner, after 48000 / 205 / 4 = 58.5 frames, so the same 62
  // frames are enough. A fade-in at the start would miss the full 0.2 here.
  EXPECT_NEAR(peak(channel_samples(samples, 2, 1, 0, 62)), 0.2f, 1e-4f);
}

TEST(BinauralEngineTest, NewParametersKeepThePhaseGoing) {
  AlsaTestDevice device(AlsaDeviceOptions{.keep_output = true});
  auto engine = BinauralEngine::create(PROFILE);
  ASSERT_TRUE(engine.has_value()) << engine.error();
  // Half a second of frames on two channels, so the first tone is well under way before the
  // change.
  ASSERT_TRUE(device.wait_for_samples(2 * SECOND / 2));
  set_engine_params(**engine, BeatProfile{40.0f, 300.0f, 0.2f, BeatType::Gamma}, false);
  // Halved because the count covers both channels. It is read after the change, so the extra
  // second waited for starts when the new parameters are already set.
  const std::size_t switched_at = device.samples_written() / 2;
  ASSERT_TRUE(device.wait_for_samples(2 * (switched_at + SECOND)));
  engine->reset();
  const std::vector<float> samples = device.read_samples();
  // With the phase continuing, no step between neighbours exceeds what the faster tone makes.
  const float largest_step = 0.2f * TWO_PI * 320.0f / 48000.0f * 1.01f;
  // The faster new tone is 300 + 40 / 2 = 320 Hz, whose steepest step is 0.2 * 2π * 320 / 48000,
  // about 0.0084; the limit adds 1 percent. A break in the phase could jump by as much as 0.4,
  // from one peak to the opposite one.
  for (unsigned channel = 0; channel < 2; ++channel) {
    const auto tone = channel_samples(samples, 2, channel);
    for (std::size_t i = 1; i < tone.size(); ++i) {
      ASSERT_LE(std::fabs(tone[i] - tone[i - 1]), largest_step)
          << "channel " << channel << " frame " << i;
    }
  }
  // The recording ends a second past the switch: its last half second has the new tone.
  const auto left_after = channel_samples(samples, 2, 0, samples.size() / 2 - SECOND / 2);
  // The new left tone is 300 - 40 / 2 = 280 Hz, and half a second holds 140 whole cycles of it.
  EXPECT_NEAR(tone_amplitude(left_after, 280.0, 48000.0), 0.2, 0.005);
}

TEST(BinauralEngineTest, CreationFailuresNameTheirCause) {
  // Each fault stops creation at a later stage than the one before: finding the device, reading
  // its configuration, building the stream. The prefix of the message tells which stage it was.
  const struct {
    AlsaFault fault;
    std::string error;
  } cases[] = {
      {AlsaFault::NoDefault, "No output device found"},
      {AlsaFault::MissingSlave,
       "Failed to get default config: " + std::string(DEVICE_NOT_AVAILABLE_TEXT)},
      {AlsaFault::NoFloat,
       "Failed to build stream: " + std::string(STREAM_TYPE_NOT_SUPPORTED_TEXT)},
  };
  for (const auto& c : cases) {
    // Built inside the loop so that each fault has a device of its own, gone before the next case
    // begins.
    AlsaTestDevice device(AlsaDeviceOptions{.fault = c.fault});
    auto engine = BinauralEngine::create(PROFILE);
    ASSERT_FALSE(engine.has_value());
    EXPECT_EQ(engine.error(), c.error);
  }
}

TEST(BinauralEngineTest, CreationWritesItsDiagnosticLines) {
  AlsaTestDevice device;
  testing::DiagFile diag;
  auto engine = BinauralEngine::create(BeatProfile{15.0f, 200.0f, 0.025f, BeatType::Beta});
  ASSERT_TRUE(engine.has_value());
  // The whole list is compared, so the order counts too, and an added or missing line fails the
  // test.
  EXPECT_EQ(diag.lines(), (std::vector<std::string>{
                              "BinauralEngine::new called",
                              "host=Alsa",
                              "device=Ok(\"default\")",
                              "stream config: 48000 Hz, 2 channels",
                              "stream built ok",
                              "stream.play() called, vol=0.025",
                          }));
}

TEST(BinauralEngineTest, TargetVolumeFollowsTheSetters) {
  AlsaTestDevice device;
  auto created = BinauralEngine::create(PROFILE);
  ASSERT_TRUE(created.has_value());
  BinauralEngine& engine = **created;
  const auto target = [&] { return engine.cells().target_volume.get(); };

  engine.fade_out();
  EXPECT_EQ(target(), 0.0f);
  engine.fade_in();
  EXPECT_EQ(target(), 0.2f) << "fade_in returns to the parameters' volume";

  // With true as the last argument the new parameters are stored but the target stays at 0. The
  // fade_in that follows goes to the new 0.15, not the old 0.2; with false, the target takes the
  // new volume at once.
  set_engine_params(engine, BeatProfile{6.0f, 220.0f, 0.15f, BeatType::Theta}, true);
  EXPECT_EQ(target(), 0.0f);
  EXPECT_EQ(engine.cells().params.get().carrier_frequency, 220.0f);
  engine.fade_in();
  EXPECT_EQ(target(), 0.15f);
  set_engine_params(engine, BeatProfile{6.0f, 220.0f, 0.05f, BeatType::Theta}, false);
  EXPECT_EQ(target(), 0.05f);
}

TEST(BinauralEngineTest, StreamErrorIsLoggedTwiceAndChangesNothing) {
  testing::DiagFile diag;
  ::testing::internal::CaptureStdout();
  // The handler is called directly, without an engine or a device. The message goes once to the
  // diagnostic file and once to the log on standard output.
  on_stream_error("device gone");
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(diag.lines(), std::vector<std::string>{"Stream error: device gone"});
  EXPECT_NE(
      out.find(
          "[velmoria_lib::audio::binaural][ERROR] [velmoria:audio] Stream error: device gone\n"),
      std::string::npos)
      << out;
}

// A joined thread can linger in /proc for a moment before the kernel reaps it.
std::size_t settled_thread_count(std::size_t expected) {
  // Gives up after 1000 pauses of at least a millisecond. The last count is returned even if it
  // never settled, so the caller's comparison fails with the real number.
  for (int attempt = 0; attempt < 1000 && thread_count() != expected; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return thread_count();
}

// Leaks show up under the sanitizer build and valgrind; threads are counted here.
TEST(BinauralEngineTest, CreateAndDestroyCyclesLeaveNoThreadBehind) {
  AlsaTestDevice device;
  // Counted after the device is set up, so any thread that belongs to it is in both counts.
  const std::size_t before = thread_count();
  for (int cycle = 0; cycle < 1000; ++cycle) {
    // The engine is destroyed at the end of each pass, before the next is created. A single thread
    // left behind per pass would put the final count 1000 too high.
    auto engine = BinauralEngine::create(PROFILE);
    ASSERT_TRUE(engine.has_value()) << engine.error();
  }
  EXPECT_EQ(settled_thread_count(before), before);
}

}  // namespace
}  // namespace velmoria
