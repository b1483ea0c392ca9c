/*
 * Holds the enums and plain records that the rest of the code passes around. The records are bare
 * aggregates with defaults and enforce no ranges themselves. The enumerators' order matters,
 * because the name functions index their tables by it.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmoria {

enum class ContextType {
  Coding,
  Writing,
  Creative,
  PassiveWatch,
  Communication,
  Meeting,
  Relaxation,
  Music,
  Idle,
  SleepPrep,
  Gaming,
  Ambient,
};
// Must grow with the enum, since it sizes the name table in types.cpp.
inline constexpr std::size_t CONTEXT_TYPE_COUNT = 12;

enum class BeatType { Delta, Theta, Alpha, Beta, Gamma };
inline constexpr std::size_t BEAT_TYPE_COUNT = 5;

enum class TransportState { Idle, Loading, Ready, Playing, Paused, Error };

std::string_view context_type_name(ContextType context);
std::string_view beat_type_name(BeatType beat);
std::string_view transport_state_name(TransportState state);

struct BeatProfile {
  float beat_frequency = 0.0f;
  float carrier_frequency = 0.0f;
  float volume = 0.0f;
  BeatType beat_type = BeatType::Delta;
};

struct DetectionResult {
  ContextType context_type = ContextType::Ambient;
  std::string app_name;
  std::string window_title;
  std::optional<std::string> url;
  std::int64_t detected_at = 0;
};

struct ContextMapping {
  // Empty when the record has no id; written and read as part of the JSON form.
  std::optional<std::int64_t> id;
  std::string pattern;
  std::string pattern_type;
  // Held as text, not as a ContextType, so reading a mapping from JSON accepts any string here.
  std::string context_type;
  std::string beat_type;
  float beat_frequency = 0.0f;
  bool enabled = false;
};

struct UsageLog {
  std::optional<std::int64_t> id;
  std::string context_type;
  std::string beat_type;
  std::string app_name;
  std::int64_t duration_secs = 0;
  std::int64_t timestamp = 0;
};

struct UserPrefs {
  // These initialisers are the preferences a default-constructed UserPrefs carries.
  float volume = 0.025f;
  float carrier_frequency = 200.0f;
  std::uint64_t detection_interval_secs = 3;
  bool auto_start = true;
  bool minimize_to_tray = true;
  bool telemetry_opt_in = false;
  bool safety_warning_accepted = false;
  bool onboarding_completed = false;
};

}  // namespace velmoria
