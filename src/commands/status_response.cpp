/*
 * Reduces four flags to one state by precedence; a break sets paused while playing stays set, so
 * paused is tested first.
 */
#include "commands/status_response.hpp"

namespace velmoria {

TransportState transport_state(bool has_error, bool has_engine, bool is_paused, bool is_playing) {
  if (has_error) return TransportState::Error;
  if (!has_engine) return TransportState::Idle;
  if (is_paused) return TransportState::Paused;
  if (is_playing) return TransportState::Playing;
  return TransportState::Ready;
}

}  // namespace velmoria
