#pragma once

#include <cstdint>

#include "core/invoke.hpp"

namespace velmoria {

struct AudioState;
struct SafetyState;

inline constexpr std::int64_t SESSION_TICK_SECONDS = 30;
inline constexpr std::int64_t MAX_SESSION_SECONDS = 5400;
inline constexpr std::int64_t BREAK_SECONDS = 600;

struct SessionInfo {
  bool session_active = false;
  std::int64_t elapsed_seconds = 0;
  std::int64_t remaining_seconds = 0;
  bool break_required = false;
};

SessionInfo session_info(SafetyState& safety);

// Counts one tick of listening while the audio plays unpaused. Reaching the limit starts a
// ten-minute break: the audio is paused, and every counting tick while `break_required` holds
// tells the page by `break-required`; the first counting tick after the break's end starts a
// fresh count.
SessionInfo tick_session(const EventEmitter& emit, AudioState& audio, SafetyState& safety);

SessionInfo get_session_info(SafetyState& safety);

}  // namespace velmoria
