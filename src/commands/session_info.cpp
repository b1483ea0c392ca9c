/*
 * Derives the page's session figures from the listening count and break flag that tick_session
 * maintains.
 */
#include "commands/session_info.hpp"

#include "commands/safety_state.hpp"

namespace velmoria {

SessionInfo session_info(SafetyState& safety) {
  const std::int64_t seconds = safety.continuous_play_seconds.get();
  const bool break_required = safety.break_required.get();
  SessionInfo info;
  info.session_active = seconds > 0 && !break_required;
  info.elapsed_seconds = seconds;
  // A count of 1800 leaves 3600; counts can pass the limit during a break, hence the floor at 0.
  info.remaining_seconds = seconds < MAX_SESSION_SECONDS ? MAX_SESSION_SECONDS - seconds : 0;
  info.break_required = break_required;
  return info;
}

SessionInfo get_session_info(SafetyState& safety) {
  return session_info(safety);
}

}  // namespace velmoria
