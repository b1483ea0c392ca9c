#pragma once

#include <array>
#include <optional>

#include "core/types.hpp"

namespace velmoria {

// What a context plays: a beat type at a beat frequency; carrier and volume come from the
// user's settings.
struct ContextBeat {
  BeatType beat_type;
  float beat_frequency;
};

// Indexed by ContextType; none for the contexts that pause the beat (Meeting, Music, Idle).
inline constexpr std::array<std::optional<ContextBeat>, CONTEXT_TYPE_COUNT> CONTEXT_PROFILES{{
    ContextBeat{BeatType::Beta, 15.0f},   // Coding
    ContextBeat{BeatType::Alpha, 10.0f},  // Writing
    ContextBeat{BeatType::Theta, 6.0f},   // Creative
    ContextBeat{BeatType::Alpha, 10.0f},  // PassiveWatch
    ContextBeat{BeatType::Beta, 13.0f},   // Communication
    std::nullopt,                         // Meeting
    ContextBeat{BeatType::Theta, 6.0f},   // Relaxation
    std::nullopt,                         // Music
    std::nullopt,                         // Idle
    ContextBeat{BeatType::Delta, 2.0f},   // SleepPrep
    ContextBeat{BeatType::Beta, 14.0f},   // Gaming
    ContextBeat{BeatType::Alpha, 10.0f},  // Ambient
}};

inline std::optional<ContextBeat> context_beat(ContextType context) {
  return CONTEXT_PROFILES[static_cast<std::size_t>(context)];
}

}  // namespace velmoria
