#pragma once

#include <string>

namespace velmoria {

// Shortest text that reads back as the same float; whole values without a fraction
// (200 as "200", 0.025 as "0.025"). Used by log and diagnostic lines.
std::string float_text(float value);

// The same with a whole value keeping ".0" (200 as "200.0"); non-finite as "null". Used by JSON.
std::string float_json(float value);

// Exactly `decimals` digits after the point, as a {:.N} placeholder writes it.
std::string fixed_text(double value, int decimals);

}  // namespace velmoria
