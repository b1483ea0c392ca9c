#pragma once

#include <optional>
#include <string>

#include "core/types.hpp"

namespace velmoria {

// Everything the dashboard shows, in one record.
struct StatusResponse {
  std::string context_type;
  std::string app_name;
  std::string window_title;
  std::optional<std::string> url;
  std::string beat_type;
  float beat_frequency = 0.0f;
  float volume = 0.0f;
  float carrier_frequency = 0.0f;
  bool is_playing = false;
  bool is_paused = false;
  bool auto_detect_enabled = true;
  std::optional<std::string> manual_override;
  std::optional<std::string> audio_error;
  std::string transport_state;
};

// The first rule that holds: an error, no engine, paused, playing, else ready.
TransportState transport_state(bool has_error, bool has_engine, bool is_paused, bool is_playing);

}  // namespace velmoria
