#include "audio/binaural/engine_cells.hpp"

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

void fill_buffer(EngineCells& cells, std::uint16_t channels, float sample_rate,
                 std::span<float> buffer) {
  cells.params.with_lock([&](const BeatProfile& params) {
    cells.current_volume.with_lock([&](float& current) {
      const float target = cells.target_volume.get();
      current = ramp_volume(current, target, buffer.size() / channels, sample_rate);
      const float volume = current;
      const float carrier = params.carrier_frequency;
      const float half_beat = params.beat_frequency * 0.5f;
      cells.phase_left.with_lock([&](float& left) {
        cells.phase_right.with_lock([&](float& right) {
          const float increment_left = ((carrier - half_beat) * TWO_PI) / sample_rate;
          const float increment_right = ((carrier + half_beat) * TWO_PI) / sample_rate;
          for (std::size_t frame = 0; frame + channels <= buffer.size(); frame += channels) {
            const float l = std::sin(left) * volume;
            left = wrap_phase(left, increment_left);
            const float r = std::sin(right) * volume;
            if (channels == 1) {
              buffer[frame] = (l + r) * MONO_MIX;
            } else {
              buffer[frame] = l;
              buffer[frame + 1] = r;
              for (std::size_t extra = 2; extra < channels; ++extra) buffer[frame + extra] = 0.0f;
            }
            right = wrap_phase(right, increment_right);
          }
        });
      });
    });
  });
}

}  // namespace velmoria
