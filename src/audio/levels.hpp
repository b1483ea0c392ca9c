#pragma once

namespace velmoria {

// The ranges the user's volume and carrier are held to, whether they come from the page or
// from storage: the volume cap is a safety limit.
inline constexpr float MIN_VOLUME = 0.0f;
inline constexpr float MAX_ENGINE_VOLUME = 0.25f;
inline constexpr float MIN_CARRIER_FREQUENCY = 100.0f;
inline constexpr float MAX_CARRIER_FREQUENCY = 400.0f;

}  // namespace velmoria
