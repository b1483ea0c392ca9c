#include "audio/binaural/binaural_engine.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "diag_file.hpp"
#include "support/alsa_test_device.hpp"

namespace velmoria {
namespace {

using testing::AlsaDeviceOptions;
using testing::AlsaFault;
using testing::AlsaTestDevice;
using testing::channel_samples;
using testing::peak;
using testing::tone_amplitude;

constexpr BeatProfile PROFILE{10.0f, 200.0f, 0.2f, BeatType::Alpha};
constexpr std::size_t SECOND = 48000;

// Plays until the device holds `frames` frames of `channels` channels, then destroys the engine.
std::vector<float> play(AlsaTestDevice& device, const BeatProfile& profile, unsigned channels,
                        std::size_t frames) {
  auto engine = BinauralEngine::create(profile);
  EXPECT_TRUE(engine.has_value()) << engine.error();
  if (!engine) return {};
  EXPECT_TRUE(device.wait_for_samples(frames * channels));
  engine->reset();
  return device.read_samples();
}

TEST(BinauralEngineTest, StereoCarriesTheTwoTonesOnTheirOwnChannels) {
  AlsaTestDevice device;
  const std::vector<float> samples = play(device, PROFILE, 2, SECOND);
  const auto left = channel_samples(samples, 2, 0, 0, SECOND);
  const auto right = channel_samples(samples, 2, 1, 0, SECOND);
  EXPECT_NEAR(tone_amplitude(left, 195.0, 48000.0), 0.2, 0.002);
  EXPECT_LT(tone_amplitude(left, 205.0, 48000.0), 0.002);
  EXPECT_NEAR(tone_amplitude(right, 205.0, 48000.0), 0.2, 0.002);
  EXPECT_LT(tone_amplitude(right, 195.0, 48000.0), 0.002);
}

TEST(BinauralEngineTest, OneChannelCarriesTheAverageOfTheTwoTones) {
  AlsaTestDevice device(AlsaDeviceOptions{.channels = 1});
  const std::vector<float> samples = play(device, PROFILE, 1, SECOND);
  const auto mono = channel_samples(samples, 1, 0, 0, SECOND);
  EXPECT_NEAR(tone_amplitude(mono, 195.0, 48000.0), 0.1, 0.002);
  EXPECT_NEAR(tone_amplitude(mono, 205.0, 48000.0), 0.1, 0.002);
  EXPECT_LT(tone_amplitude(mono, 200.0, 48000.0), 0.01);
}

TEST(BinauralEngineTest, ChannelsBeyondTheSecondAreSilent) {
  AlsaTestDevice device(AlsaDeviceOptions{.channels = 6});
  const std::vector<float> samples = play(device, PROFILE, 6, SECOND);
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
  AlsaTestDevice device;
  const std::vector<float> samples = play(device, PROFILE, 2, 1200);
  // 195 Hz at 48 kHz peaks within its first quarter period (62 frames).
  EXPECT_NEAR(peak(channel_samples(samples, 2, 0, 0, 62)), 0.2f, 1e-4f);
  EXPECT_NEAR(peak(channel_samples(samples, 2, 1, 0, 62)), 0.2f, 1e-4f);
}

}  // namespace
}  // namespace velmoria
