#pragma once

#include <cstdint>
#include <span>

#include "core/cell.hpp"
#include "core/types.hpp"

namespace velmoria {

inline constexpr float RAMP_THRESHOLD = 0.0001f;
inline constexpr float MONO_MIX = 0.5f;

// The cells an engine shares with its output thread. Lock order: params, current_volume,
// target_volume, phase_left, phase_right.
struct EngineCells {
  explicit EngineCells(const BeatProfile& profile)
      : params(profile), current_volume(profile.volume), target_volume(profile.volume) {}

  Cell<BeatProfile> params;
  Cell<float> current_volume;
  Cell<float> target_volume;
  Cell<float> phase_left{0.0f};
  Cell<float> phase_right{0.0f};
};

// One buffer of synthesis: the per-buffer volume ramp, then the left tone at carrier − beat/2
// and the right at carrier + beat/2; one channel carries their average, channels beyond the
// second are silent. Takes five locks and allocates nothing.
void fill_buffer(EngineCells& cells, std::uint16_t channels, float sample_rate,
                 std::span<float> buffer);

// The volume ramp of one buffer of `frames` frames: the new current volume.
float ramp_volume(float current, float target, std::uint64_t frames, float sample_rate);

}  // namespace velmoria
