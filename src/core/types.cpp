/*
 * Gives the enums of types.hpp their text names by using each enumerator's value as an index into
 * a fixed table.
 */
#include "core/types.hpp"

namespace velmoria {

// The table must follow the enumerator order, as the index is not range-checked; Coding is 0 and
// Ambient is 11.
std::string_view context_type_name(ContextType context) {
  static constexpr std::array<std::string_view, CONTEXT_TYPE_COUNT> names = {
      "Coding",     "Writing", "Creative", "PassiveWatch", "Communication", "Meeting",
      "Relaxation", "Music",   "Idle",     "SleepPrep",    "Gaming",        "Ambient"};
  return names[static_cast<std::size_t>(context)];
}

std::string_view beat_type_name(BeatType beat) {
  static constexpr std::array<std::string_view, BEAT_TYPE_COUNT> names = {"Delta", "Theta", "Alpha",
                                                                          "Beta", "Gamma"};
  return names[static_cast<std::size_t>(beat)];
}

std::string_view transport_state_name(TransportState state) {
  // The size is spelled out because TransportState has no count constant to follow.
  static constexpr std::array<std::string_view, 6> names = {"Idle",    "Loading", "Ready",
                                                            "Playing", "Paused",  "Error"};
  return names[static_cast<std::size_t>(state)];
}

}  // namespace velmoria
