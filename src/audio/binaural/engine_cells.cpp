#include "audio/binaural/engine_cells.hpp"

#include <algorithm>
#include <cmath>

#include "audio/binaural/phase_wrap.hpp"

namespace velmoria {

float ramp_volume(float current, float target, std::uint64_t frames, float sample_rate) {
  if (std::isnan(current) || std::isnan(target)) return current;
  if (std::fabs(current - target) <= RAMP_THRESHOLD) return current;
  const float step = (target - current) / (2.0f * sample_rate);
  current = static_cast<float>(frames) * step + current;
  if (2.0f * std::fabs(step) > std::fabs(current - target)) current = target;
  return current;
}

namespace {

// One tone into every `stride`-th sample from `out`. Few values live across the sinf call, so
// the loop keeps them in registers.
float tone(float* out, std::size_t frames, std::size_t stride, float volume, float phase,
           float increment) {
  for (float* const end = out + frames * stride; out != end; out += stride) {
    *out = std::sin(phase) * volume;
    phase = wrap_phase(phase, increment);
  }
  return phase;
}

// Every frame's sample becomes the average of the left tone already in it and the right tone.
float mix_right_tone(float* out, std::size_t frames, float volume, float phase, float increment) {
  for (std::size_t frame = 0; frame < frames; ++frame, ++out) {
    const float r = std::sin(phase) * volume;
    *out = (*out + r) * MONO_MIX;
    phase = wrap_phase(phase, increment);
  }
  return phase;
}

}  // namespace

void fill_buffer(EngineCells& cells, std::uint16_t channels, float sample_rate,
                 std::span<float> buffer) {
  const std::size_t frames = buffer.size() / channels;
  cells.params.with_lock([&](const BeatProfile& params) {
    cells.current_volume.with_lock([&](float& current) {
      const float target = cells.target_volume.get();
      current = ramp_volume(current, target, frames, sample_rate);
      const float volume = current;
      const float carrier = params.carrier_frequency;
      const float half_beat = params.beat_frequency * 0.5f;
      cells.phase_left.with_lock([&](float& left) {
        cells.phase_right.with_lock([&](float& right) {
          const float increment_left = ((carrier - half_beat) * TWO_PI) / sample_rate;
          const float increment_right = ((carrier + half_beat) * TWO_PI) / sample_rate;
          float* out = buffer.data();
          // Tone by tone rather than frame by frame: the same sinf and remainders in the same
          // order per phase, so the samples are those of the frame-by-frame form.
          left = tone(out, frames, channels, volume, left, increment_left);
          if (channels == 1) {
            right = mix_right_tone(out, frames, volume, right, increment_right);
            return;
          }
          right = tone(out + 1, frames, channels, volume, right, increment_right);
          for (std::size_t frame = 0; frame < frames && channels > 2; ++frame) {
            std::fill_n(out + frame * channels + 2, channels - 2, 0.0f);
          }
        });
      });
    });
  });
}

}  // namespace velmoria
