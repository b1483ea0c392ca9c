#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace velmoria::testing {

enum class AlsaFault {
  None,
  // "default" is defined but its slave PCM is not: opening it fails.
  MissingSlave,
  // ALSA's configuration defines no "default" at all.
  NoDefault,
  // "default" takes integer samples only, so a float stream cannot be built.
  NoFloat,
};

struct AlsaDeviceOptions {
  // 0 leaves the device open to any channel count; otherwise it offers only this many. The
  // rate stays open (any rate is taken, so the default configuration gives 48000 Hz): of the
  // stock plugins only "share" pins a rate, and its close frees memory it still writes to.
  unsigned channels = 0;
  // True keeps the samples in output_path() for read_samples(); otherwise they go to
  // /dev/null. Over "null" the stream never waits, so an engine writes as fast as it can
  // synthesize: keep only what a test reads, and destroy the engine soon after.
  bool keep_output = false;
  // True writes into a pipe that a thread drains at 48000 stereo float frames a second, as a
  // sound card would take them, so that a playing engine costs what it costs on a desktop. The
  // samples are discarded (keep_output does not apply).
  bool real_time = false;
  AlsaFault fault = AlsaFault::None;
};

// A temporary HOME whose .asoundrc makes ALSA's "default" a file plugin over "null" that writes
// the raw interleaved 32-bit floats to a file. ALSA's cached configuration is dropped on entry
// and exit so each instance is read afresh. One at a time per process.
class AlsaTestDevice {
 public:
  explicit AlsaTestDevice(AlsaDeviceOptions options = {});
  ~AlsaTestDevice();
  AlsaTestDevice(const AlsaTestDevice&) = delete;
  AlsaTestDevice& operator=(const AlsaTestDevice&) = delete;

  const std::filesystem::path& home() const { return dir_.path(); }
  const std::filesystem::path& output_path() const { return output_; }

  std::size_t samples_written() const;
  // Waits until the file holds at least `count` samples; false on timeout.
  bool wait_for_samples(std::size_t count,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  std::vector<float> read_samples() const;

 private:
  void drain_in_real_time(int pipe);

  TempDir dir_;
  std::filesystem::path output_;
  ScopedEnv home_;
  std::optional<ScopedEnv> config_path_;
  int pipe_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread drain_;
};

// One channel of interleaved samples, frames [first, first + count) (clipped to the data).
std::vector<float> channel_samples(std::span<const float> interleaved, unsigned channels,
                                   unsigned channel, std::size_t first = 0,
                                   std::size_t count = static_cast<std::size_t>(-1));

// Goertzel: the amplitude of `frequency` in the samples, scaled so that a sine of amplitude A at
// that frequency gives about A.
double tone_amplitude(std::span<const float> samples, double frequency, double sample_rate);

// The largest absolute sample.
float peak(std::span<const float> samples);

}  // namespace velmoria::testing
