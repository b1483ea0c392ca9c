#pragma once

#include <poll.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "audio/output/output_device.hpp"
#include "core/result.hpp"
#include "core/unique_fd.hpp"

namespace velmoria {

struct StreamSpec {
  std::uint16_t channels = 2;
  std::uint32_t sample_rate = 48000;
};

// Receives one period of interleaved samples to fill, a whole number of frames.
using DataCallback = std::function<void(std::span<float>)>;
using ErrorCallback = std::function<void(const std::string&)>;

// An interleaved 32-bit float playback stream with its own output thread, running from build
// until destruction. Both callbacks run on that thread; underruns are recovered here, any other
// failure is reported once through the error callback and ends the output.
class OutputStream {
 public:
  static Result<std::unique_ptr<OutputStream>> build(const OutputDevice& device,
                                                     const StreamSpec& spec, DataCallback on_data,
                                                     ErrorCallback on_error);
  // Stops and joins the output thread: no callback runs once this returns.
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  std::uint32_t period_frames() const;
  std::uint32_t buffer_frames() const;

 private:
  // The open PCM and its frame counts, in ALSA's own types, which stay out of this header.
  struct Pcm;

  OutputStream();
  void run() noexcept;
  // False when the output must end.
  bool write_available();
  bool recover(int alsa_error);
  void report(int alsa_error, const char* alsa_call);

  std::unique_ptr<Pcm> pcm_;
  std::uint16_t channels_ = 0;
  std::vector<float> samples_;
  std::vector<pollfd> poll_fds_;
  DataCallback on_data_;
  ErrorCallback on_error_;
  UniqueFd wake_fd_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace velmoria
