/*
 * Builds output streams on a test ALSA device and checks the size, thread and end of their
 * callbacks. The callback records into a Calls on the stream's own thread, so each test declares
 * Calls before the stream, which is then destroyed first.
 */
#include "audio/output/output_stream.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "audio/output/output_error.hpp"
#include "support/alsa_test_device.hpp"

namespace velmoria {
namespace {

using testing::AlsaDeviceOptions;
using testing::AlsaFault;
using testing::AlsaTestDevice;

// `lock` guards the two sets; `count` is atomic so that it can be read without the lock.
struct Calls {
  std::mutex lock;
  std::set<std::thread::id> threads;
  std::set<std::size_t> sizes;
  std::atomic<int> count{0};
};

Result<std::unique_ptr<OutputStream>> counting_stream(Calls& calls, std::uint16_t channels) {
  return OutputStream::build(
      OutputDevice{"default"}, StreamSpec{channels, 48000},
      [&calls](std::span<float> buffer) {
        std::lock_guard<std::mutex> guard(calls.lock);
        calls.threads.insert(std::this_thread::get_id());
        calls.sizes.insert(buffer.size());
        // A constant level lets the test recognise the callback's samples in what the device
        // received.
        std::fill(buffer.begin(), buffer.end(), 0.5f);
        ++calls.count;
      },
      [](const std::string&) {});
}

TEST(OutputStreamTest, DeliversWholePeriodsOnItsOwnThreadUntilDestroyed) {
  AlsaTestDevice alsa(AlsaDeviceOptions{.keep_output = true});
  Calls calls;
  auto stream = counting_stream(calls, 2);
  ASSERT_TRUE(stream.has_value()) << stream.error();
  EXPECT_EQ((*stream)->period_frames(), 1200u);
  EXPECT_EQ((*stream)->buffer_frames(), 4800u);
  // Ten periods: 1200 frames of two channels are 2400 samples each.
  ASSERT_TRUE(alsa.wait_for_samples(10 * 2400));
  // Destroying the stream has to end its callbacks before it returns. The numbers below are taken
  // after that, and the sets can then be read without the lock.
  stream->reset();
  const int after_destroy = calls.count.load();
  const std::size_t written = alsa.samples_written();
  // A period lasts 1200 / 48000 s = 25 ms, so a stream still running would have time for about two
  // more callbacks.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(calls.count.load(), after_destroy) << "a callback ran after destruction";
  EXPECT_EQ(alsa.samples_written(), written);
  EXPECT_EQ(calls.threads.size(), 1u);
  EXPECT_EQ(calls.threads.count(std::this_thread::get_id()), 0u);
  EXPECT_EQ(calls.sizes, std::set<std::size_t>{2400});
  // Everything the callback wrote reached the device, in whole frames.
  EXPECT_EQ(written % 2, 0u);
  for (float sample : alsa.read_samples()) ASSERT_EQ(sample, 0.5f);
}

TEST(OutputStreamTest, RefusesWhatTheDeviceCannotTake) {
  const struct {
    AlsaDeviceOptions options;
    std::uint16_t channels;
    std::string error;
  } cases[] = {
      {{.fault = AlsaFault::NoFloat}, 2, std::string(STREAM_TYPE_NOT_SUPPORTED_TEXT)},
      {{.channels = 6}, 2, std::string(STREAM_TYPE_NOT_SUPPORTED_TEXT)},
      {{.fault = AlsaFault::MissingSlave}, 2, std::string(DEVICE_NOT_AVAILABLE_TEXT)},
  };
  for (const auto& c : cases) {
    AlsaTestDevice alsa(c.options);
    Calls calls;
    auto stream = counting_stream(calls, c.channels);
    ASSERT_FALSE(stream.has_value());
    EXPECT_EQ(stream.error(), c.error);
    // A refused stream must not have run its callback even once.
    EXPECT_EQ(calls.count.load(), 0);
  }
}

}  // namespace
}  // namespace velmoria
