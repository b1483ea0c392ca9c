#pragma once

#include <string>

namespace velmoria {

// The shortest digits that read back as the same float, in plain decimals at every magnitude;
// whole values without a fraction (200 as "200", 0.025 as "0.025", the largest float as
// "340282350000000000000000000000000000000"). Used by log and diagnostic lines.
std::string float_text(float value);

// The same digits as a JSON number: plain decimals from 1e-6 to below 1e13, a whole value
// keeping ".0" (200 as "200.0"), and beyond that range an exponent (3.4028235e38, 1e-45);
// non-finite as "null".
std::string float_json(float value);

// Exactly `decimals` digits after the point, as a {:.N} placeholder writes it.
std::string fixed_text(double value, int decimals);

}  // namespace velmoria
