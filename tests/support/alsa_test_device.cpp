/*
 * Points ALSA's default device at a file, /dev/null or a pipe, so that audio code can play without
 * a sound card and tests can examine what it played. The constructor chooses the output, writes
 * the configuration into a temporary home, starts the drain thread for a real-time device and then
 * drops ALSA's cached configuration. A test waits for a number of samples, reads them back and
 * passes them to the free functions that pick a channel, measure a tone or find the peak.
 */
#include "support/alsa_test_device.hpp"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace velmoria::testing {
namespace {

// A stereo frame is 2 * 4 = 8 bytes, so real time is 48000 * 8 = 384000 bytes a second.
constexpr std::size_t FRAME_BYTES = 2 * sizeof(float);
constexpr double BYTES_PER_SECOND = 48000.0 * FRAME_BYTES;

std::string file_pcm(const std::string& name, const std::string& slave,
                     const std::filesystem::path& output) {
  return "pcm." + name + " {\n  type file\n  slave.pcm \"" + slave + "\"\n  file \"" +
         output.string() + "\"\n  format \"raw\"\n}\n";
}

// The multi plugin offers exactly as many channels as it has bindings.
std::string channel_bound_default(unsigned channels, const std::filesystem::path& output) {
  std::string text = file_pcm("velmoria_capture", "null", output);
  // The "!" makes this definition replace an existing default instead of merging with it.
  text += "pcm.!default {\n  type multi\n  slaves.a { pcm \"velmoria_capture\" channels " +
          std::to_string(channels) + " }\n  bindings {\n";
  for (unsigned c = 0; c < channels; ++c) {
    text += "    " + std::to_string(c) + " { slave a channel " + std::to_string(c) + " }\n";
  }
  return text + "  }\n}\n";
}

std::string asoundrc(const AlsaDeviceOptions& options, const std::filesystem::path& output) {
  switch (options.fault) {
    case AlsaFault::MissingSlave:
      return file_pcm("!default", "velmoria_missing_slave", output);
    case AlsaFault::NoFloat:
      return file_pcm("velmoria_capture", "null", output) +
             "pcm.!default {\n  type linear\n  slave { pcm \"velmoria_capture\" format S16_LE "
             "}\n}\n";
    // NoDefault gets the ordinary text, but it goes unread: the stock alsa.conf is what loads
    // .asoundrc, and the constructor puts a bare configuration in its place.
    case AlsaFault::NoDefault:
    case AlsaFault::None:
      break;
  }
  if (options.channels == 0) return file_pcm("!default", "null", output);
  return channel_bound_default(options.channels, output);
}

}  // namespace

// output_ and home_ both take their path from dir_, which is therefore declared first. real_time
// is tested before keep_output and wins when both are set.
AlsaTestDevice::AlsaTestDevice(AlsaDeviceOptions options)
    : output_(options.real_time     ? dir_.path() / "out.pipe"
              : options.keep_output ? dir_.path() / "out.raw"
                                    : "/dev/null"),
      home_("HOME", dir_.path().string()) {
  write_file(dir_.path() / ".asoundrc", asoundrc(options, output_));
  if (options.real_time) {
    // Opened before any writer, so that a stream's open never waits for a reader.
    if (mkfifo(output_.c_str(), 0600) != 0 ||
        (pipe_ = open(output_.c_str(), O_RDONLY | O_NONBLOCK)) < 0) {
      throw std::runtime_error("cannot make the audio pipe " + output_.string());
    }
    drain_ = std::thread(&AlsaTestDevice::drain_in_real_time, this, pipe_);
  }
  if (options.fault == AlsaFault::NoDefault) {
    const auto config = dir_.path() / "alsa.conf";
    write_file(config, "pcm.null { type null }\n");
    config_path_.emplace("ALSA_CONFIG_PATH", config.string());
  }
  // Comes after the files and environment variables are in place, since the next open reads its
  // configuration from them.
  snd_config_update_free_global();
}

AlsaTestDevice::~AlsaTestDevice() {
  if (drain_.joinable()) {
    // The thread looks at the flag after each sleep of about 5 ms. The pipe is closed only after
    // the join, because until then the thread may still read from it.
    stopping_ = true;
    drain_.join();
    close(pipe_);
  }
  snd_config_update_free_global();
}

void AlsaTestDevice::drain_in_real_time(int pipe) {
  // A short cap keeps a writer that comes after a quiet spell at real time too.
  constexpr double MOST_BYTES = BYTES_PER_SECOND * 0.03;
  // The cap is 384000 * 0.03 = 11520 bytes, or 30 ms of sound. The buffer has the same size, so a
  // read within the budget fits.
  std::vector<char> buffer(static_cast<std::size_t>(MOST_BYTES));
  double budget = 0.0;
  auto last = std::chrono::steady_clock::now();
  while (!stopping_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto now = std::chrono::steady_clock::now();
    // The budget grows with the time that really passed, not with the nominal sleep, so late
    // wake-ups do not slow the drain: 5 ms add 1920 bytes, 10 ms add 3840.
    budget = std::min(budget + std::chrono::duration<double>(now - last).count() * BYTES_PER_SECOND,
                      MOST_BYTES);
    last = now;
    // Rounds down to whole frames: a budget of 1925 asks for 1920 bytes, and the other 5 stay for
    // the next round.
    const std::size_t wanted = static_cast<std::size_t>(budget) / FRAME_BYTES * FRAME_BYTES;
    if (wanted == 0) continue;
    // Nothing at hand (EAGAIN) or no writer at the moment (0) leaves the budget as it is.
    const ssize_t taken = read(pipe, buffer.data(), wanted);
    if (taken > 0) budget -= static_cast<double>(taken);
  }
}

std::size_t AlsaTestDevice::samples_written() const {
  std::error_code error;
  // With an error code, a file that does not exist yet counts as zero samples instead of throwing.
  // The size tells the sample count only for a keep_output device, whose output is a regular file.
  const auto size = std::filesystem::file_size(output_, error);
  return error ? 0 : static_cast<std::size_t>(size / sizeof(float));
}

bool AlsaTestDevice::wait_for_samples(std::size_t count, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The count is tested before the deadline, so samples that are already there succeed even with a
  // zero timeout.
  while (samples_written() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::vector<float> AlsaTestDevice::read_samples() const {
  const std::string bytes = read_file(output_);
  // The division drops a sample that is only partly written: 10 bytes give 2 floats.
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

std::vector<float> channel_samples(std::span<const float> interleaved, unsigned channels,
                                   unsigned channel, std::size_t first, std::size_t count) {
  if (channels == 0 || channel >= channels) throw std::invalid_argument("no such channel");
  const std::size_t frames = interleaved.size() / channels;
  std::vector<float> out;
  // Comparing the difference avoids first + count, which would overflow with the default count,
  // the largest size_t. In stereo, frame 3 of channel 1 is element 3 * 2 + 1 = 7.
  for (std::size_t frame = first; frame < frames && frame - first < count; ++frame) {
    out.push_back(interleaved[frame * channels + channel]);
  }
  return out;
}

double tone_amplitude(std::span<const float> samples, double frequency, double sample_rate) {
  if (samples.empty()) return 0.0;
  // The cosine's argument is the phase step per sample: 12000 Hz at 48000 is a quarter turn, which
  // makes the coefficient about 0.
  const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / sample_rate);
  double previous = 0.0;
  double before = 0.0;
  for (float sample : samples) {
    const double current = sample + coefficient * previous - before;
    before = previous;
    previous = current;
  }
  // For a sine of amplitude A over N samples the root of this is about A * N / 2, hence the factor
  // 2 / N below. Rounding can push a power near zero slightly negative, so it is clamped before
  // the root.
  const double power = previous * previous + before * before - coefficient * previous * before;
  return 2.0 * std::sqrt(std::max(0.0, power)) / static_cast<double>(samples.size());
}

float peak(std::span<const float> samples) {
  float largest = 0.0f;
  for (float sample : samples) largest = std::max(largest, std::fabs(sample));
  return largest;
}

}  // namespace velmoria::testing
