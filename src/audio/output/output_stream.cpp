/*
 * Plays float audio through ALSA from a dedicated thread. build opens the PCM, settles hardware
 * and then software parameters, collects the descriptors to poll and starts the thread last. The
 * thread alternates between write_available, which pulls periods from the data callback until the
 * device is full, and a poll that waits for room or for the wake descriptor. recover restarts the
 * PCM after an underrun or a suspend, and an error it cannot clear is reported and ends the
 * thread.
 */
#include "audio/output/output_stream.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "audio/output/output_error.hpp"
#include "audio/output/pcm_handle.hpp"

namespace velmoria {
namespace {

// Requested lengths, which the device may round. At 48000 Hz they come to a buffer of 4800 frames
// and periods of 1200, four to a buffer.
constexpr unsigned BUFFER_TIME_US = 100000;
constexpr unsigned PERIOD_TIME_US = 25000;

tl::unexpected<std::string> not_supported() {
  return failure(std::string(STREAM_TYPE_NOT_SUPPORTED_TEXT));
}

Result<void> apply_hw_params(snd_pcm_t* pcm, const StreamSpec& spec) {
  snd_pcm_hw_params_t* raw = nullptr;
  if (int err = snd_pcm_hw_params_malloc(&raw); err < 0) {
    return failure(backend_error_text("snd_pcm_hw_params_malloc", err));
  }
  HwParams params(raw);
  if (int err = snd_pcm_hw_params_any(pcm, params.get()); err < 0) {
    return failure(backend_error_text("snd_pcm_hw_params_any", err));
  }
  // Format, channels and rate must match exactly, because the callback's samples are written
  // without conversion in this class. Only the two durations below may settle on a near value.
  if (snd_pcm_hw_params_set_access(pcm, params.get(), SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
      snd_pcm_hw_params_set_format(pcm, params.get(), SND_PCM_FORMAT_FLOAT) < 0 ||
      snd_pcm_hw_params_set_channels(pcm, params.get(), spec.channels) < 0 ||
      snd_pcm_hw_params_set_rate(pcm, params.get(), spec.sample_rate, 0) < 0) {
    return not_supported();
  }
  unsigned buffer_time = BUFFER_TIME_US;
  int dir = 0;
  if (int err = snd_pcm_hw_params_set_buffer_time_near(pcm, params.get(), &buffer_time, &dir);
      err < 0) {
    return failure(backend_error_text("snd_pcm_hw_params_set_buffer_time_near", err));
  }
  // The period is chosen after the buffer time has narrowed the parameters, so the buffer length
  // takes precedence.
  unsigned period_time = PERIOD_TIME_US;
  dir = 0;
  if (int err = snd_pcm_hw_params_set_period_time_near(pcm, params.get(), &period_time, &dir);
      err < 0) {
    return failure(backend_error_text("snd_pcm_hw_params_set_period_time_near", err));
  }
  if (int err = snd_pcm_hw_params(pcm, params.get()); err < 0) {
    return failure(backend_error_text("snd_pcm_hw_params", err));
  }
  return {};
}

Result<void> apply_sw_params(snd_pcm_t* pcm, snd_pcm_uframes_t period, snd_pcm_uframes_t buffer) {
  snd_pcm_sw_params_t* raw = nullptr;
  if (int err = snd_pcm_sw_params_malloc(&raw); err < 0) {
    return failure(backend_error_text("snd_pcm_sw_params_malloc", err));
  }
  SwParams params(raw);
  // Start once the buffer holds as many whole periods as fit, so the device begins full.
  const snd_pcm_uframes_t start = buffer - buffer % period;
  if (int err = snd_pcm_sw_params_current(pcm, params.get()); err < 0) {
    return failure(backend_error_text("snd_pcm_sw_params_current", err));
  }
  // A buffer of 5000 frames with a period of 1200 gives a start of 4800. A threshold of 5000 could
  // not be reached by whole periods alone.
  if (int err = snd_pcm_sw_params_set_start_threshold(pcm, params.get(), start); err < 0) {
    return failure(backend_error_text("snd_pcm_sw_params_set_start_threshold", err));
  }
  // Poll reports room only once a whole period is free, which matches the amount one data callback
  // produces.
  if (int err = snd_pcm_sw_params_set_avail_min(pcm, params.get(), period); err < 0) {
    return failure(backend_error_text("snd_pcm_sw_params_set_avail_min", err));
  }
  if (int err = snd_pcm_sw_params(pcm, params.get()); err < 0) {
    return failure(backend_error_text("snd_pcm_sw_params", err));
  }
  return {};
}

}  // namespace

struct OutputStream::Pcm {
  PcmHandle handle;
  snd_pcm_uframes_t period_frames = 0;
  snd_pcm_uframes_t buffer_frames = 0;
  // What is left to write of the last period the data callback filled.
  snd_pcm_uframes_t pending_frames = 0;
};

OutputStream::OutputStream() : pcm_(std::make_unique<Pcm>()) {}

std::uint32_t OutputStream::period_frames() const {
  return static_cast<std::uint32_t>(pcm_->period_frames);
}

std::uint32_t OutputStream::buffer_frames() const {
  return static_cast<std::uint32_t>(pcm_->buffer_frames);
}

Result<std::unique_ptr<OutputStream>> OutputStream::build(const OutputDevice& device,
                                                          const StreamSpec& spec,
                                                          DataCallback on_data,
                                                          ErrorCallback on_error) {
  if (spec.channels == 0 || spec.sample_rate == 0) return not_supported();
  snd_pcm_t* raw = nullptr;
  if (int err =
          snd_pcm_open(&raw, device.pcm_name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
      err < 0) {
    return failure(open_error_text(err));
  }
  // Created this early so that each later return destroys the stream and with it closes the PCM.
  // The destructor copes with a stream whose thread was never started.
  std::unique_ptr<OutputStream> stream(new OutputStream());
  Pcm& opened = *stream->pcm_;
  opened.handle.reset(raw);
  snd_pcm_t* pcm = opened.handle.get();
  TRY(apply_hw_params(pcm, spec));
  // The lengths set above were only requests, so the sizes actually granted are read back here.
  if (int err = snd_pcm_get_params(pcm, &opened.buffer_frames, &opened.period_frames); err < 0) {
    return failure(backend_error_text("snd_pcm_get_params", err));
  }
  // A zero period would divide by zero in apply_sw_params and leave the output loop with nothing
  // to write.
  if (opened.period_frames == 0 || opened.buffer_frames < opened.period_frames) {
    return failure(backend_error_text("snd_pcm_get_params", -EINVAL));
  }
  TRY(apply_sw_params(pcm, opened.period_frames, opened.buffer_frames));
  const int count = snd_pcm_poll_descriptors_count(pcm);
  if (count <= 0) return failure(backend_error_text("snd_pcm_poll_descriptors_count", count));
  // The extra slot at the end holds the wake descriptor; run relies on it being last and hands
  // ALSA only the ones before it.
  stream->poll_fds_.resize(static_cast<std::size_t>(count) + 1);
  if (int err =
          snd_pcm_poll_descriptors(pcm, stream->poll_fds_.data(), static_cast<unsigned>(count));
      err < 0) {
    return failure(backend_error_text("snd_pcm_poll_descriptors", err));
  }
  stream->wake_fd_ = UniqueFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!stream->wake_fd_.valid()) return failure(backend_error_text("eventfd", -errno));
  stream->poll_fds_.back() = pollfd{stream->wake_fd_.get(), POLLIN, 0};
  stream->channels_ = spec.channels;
  stream->samples_.assign(opened.period_frames * spec.channels, 0.0f);
  stream->on_data_ = std::move(on_data);
  stream->on_error_ = std::move(on_error);
  // The thread comes last because run reads the members filled above without a lock. It holds a
  // plain pointer, which stays valid when the unique_ptr is moved, and the destructor joins before
  // the object goes.
  try {
    stream->thread_ = std::thread([s = stream.get()] { s->run(); });
  } catch (const std::system_error& e) {
    return failure(std::string(BACKEND_ERROR_PREFIX) + "thread: " + e.what());
  }
  return stream;
}

OutputStream::~OutputStream() {
  // The flag is set before the wake-up so that the thread finds it set whichever check it reaches
  // next. The write is needed because the poll has no timeout, and the PCM is dropped only after
  // the join, when the thread no longer uses it.
  stop_.store(true);
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_fd_.get(), &one, sizeof one);
    thread_.join();
  }
  if (pcm_->handle) snd_pcm_drop(pcm_->handle.get());
}

void OutputStream::run() noexcept {
  try {
    snd_pcm_t* pcm = pcm_->handle.get();
    const auto pcm_fds = static_cast<unsigned>(poll_fds_.size() - 1);
    while (!stop_.load()) {
      // Writing comes before waiting: the first pass fills the empty buffer up to the start
      // threshold, which sets playback going. On false, recover has already reported the error.
      if (!write_available()) return;
      if (stop_.load()) return;
      if (::poll(poll_fds_.data(), poll_fds_.size(), -1) < 0) {
        // A signal only interrupted the wait, so the loop starts over.
        if (errno == EINTR) continue;
        report(-errno, "poll");
        return;
      }
      if (poll_fds_.back().revents != 0) return;
      unsigned short revents = 0;
      // ALSA translates the raw events, since a PCM's descriptors need not signal writability
      // directly as POLLOUT.
      if (int err = snd_pcm_poll_descriptors_revents(pcm, poll_fds_.data(), pcm_fds, &revents);
          err < 0) {
        report(err, "snd_pcm_poll_descriptors_revents");
        return;
      }
      if ((revents & POLLERR) != 0) {
        const snd_pcm_state_t state = snd_pcm_state(pcm);
        if (state == SND_PCM_STATE_DISCONNECTED) {
          report(-ENODEV, "snd_pcm_state");
          return;
        }
        // After a successful recovery the buffer is empty, and the next write_available call
        // refills it.
        if (state == SND_PCM_STATE_XRUN && !recover(-EPIPE)) return;
        if (state == SND_PCM_STATE_SUSPENDED && !recover(-ESTRPIPE)) return;
      }
    }
  } catch (...) {
    // Nothing may leave the output thread; the stream simply falls silent.
  }
}

// Returns true when the device takes no more for now or a stop was requested. pending_frames
// survives between calls, so a period written only in part is resumed and the callback is not
// asked for new samples too early.
bool OutputStream::write_available() {
  while (!stop_.load()) {
    if (pcm_->pending_frames == 0) {
      on_data_(std::span<float>(samples_));
      pcm_->pending_frames = pcm_->period_frames;
    }
    // With a period of 1200 frames, 300 pending and 2 channels, writing resumes at sample 900 * 2
    // = 1800.
    const float* from = samples_.data() + (pcm_->period_frames - pcm_->pending_frames) * channels_;
    const snd_pcm_sframes_t written =
        snd_pcm_writei(pcm_->handle.get(), from, pcm_->pending_frames);
    if (written == -EAGAIN) return true;
    if (written < 0) {
      // pending_frames is left unchanged, so the same samples are tried again after the recovery.
      if (!recover(static_cast<int>(written))) return false;
      continue;
    }
    pcm_->pending_frames -= static_cast<snd_pcm_uframes_t>(written);
  }
  return true;
}

bool OutputStream::recover(int alsa_error) {
  // snd_pcm_recover deals with interruption, underrun and suspend, and hands any other error back.
  // The final 1 keeps it from printing messages of its own.
  if (snd_pcm_recover(pcm_->handle.get(), alsa_error, 1) == 0) return true;
  report(alsa_error, "snd_pcm_writei");
  return false;
}

// Callers end the output loop after this, which is what keeps it to one report per stream.
void OutputStream::report(int alsa_error, const char* alsa_call) {
  if (!on_error_) return;
  if (alsa_error == -ENODEV) {
    on_error_(std::string(DEVICE_NOT_AVAILABLE_TEXT));
  } else {
    on_error_(backend_error_text(alsa_call, alsa_error));
  }
}

}  // namespace velmoria
