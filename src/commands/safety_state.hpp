#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/app_identity.hpp"
#include "core/cell.hpp"

namespace velmoria {

inline constexpr std::int64_t DISCOMFORT_COOLDOWN_SECONDS = 86400;

// One safety acknowledgement as the page gave it.
struct SafetyAck {
  bool accepted = false;
  bool read_and_understood = false;
  bool no_listed_conditions = false;
  std::int64_t timestamp = 0;  // Unix milliseconds
  std::string app_version;
};

struct AckState {
  std::optional<SafetyAck> ack;
  bool acknowledged = false;
};

// The safety rules of one run, in memory only: every run starts unacknowledged, without Gamma,
// without a cooldown and with no listening time counted.
struct SafetyState {
  const std::string app_version{APP_VERSION};
  Cell<AckState> ack_state;
  Cell<std::int64_t> continuous_play_seconds{0};
  Cell<bool> break_required{false};
  Cell<std::optional<std::int64_t>> break_until;  // Unix seconds
  Cell<bool> gamma_enabled{false};
  Cell<bool> gamma_confirmed{false};
  Cell<std::optional<std::int64_t>> discomfort_until;  // Unix seconds
};

struct SafetyStatus {
  bool acknowledged = false;
  bool read_and_understood = false;
  bool no_listed_conditions = false;
  bool requires_reack = true;
  std::int64_t continuous_play_seconds = 0;
  bool break_required = false;
  std::int64_t break_remaining_seconds = 0;
  bool gamma_enabled = false;
  bool gamma_confirmed = false;
  bool discomfort_active = false;
  std::int64_t discomfort_remaining_seconds = 0;
  std::int64_t max_session_seconds = 0;
};

}  // namespace velmoria
