#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace velmoria {

// 2π rounded to the nearest 32-bit float.
inline constexpr float TWO_PI = 6.2831855f;

// fmodf(phase + increment, TWO_PI), bit for bit, without the library call on the usual path:
// below 2·TWO_PI in magnitude the remainder is the sum itself or one exact subtraction
// (Sterbenz), and fmodf's sign of the dividend is kept for a zero result.
inline float wrap_phase(float phase, float increment) {
  const float sum = phase + increment;
  // |sum| < TWO_PI compared on the bits (non-negative floats order as integers), so the test
  // needs no float constant reloaded after every sinf call.
  if ((std::bit_cast<std::uint32_t>(sum) & 0x7FFFFFFFu) < std::bit_cast<std::uint32_t>(TWO_PI)) {
    return sum;
  }
  if (sum >= TWO_PI && sum < 2.0f * TWO_PI) return sum - TWO_PI;
  if (sum <= -TWO_PI && sum > -2.0f * TWO_PI) return -(-sum - TWO_PI);
  return std::fmod(sum, TWO_PI);
}

}  // namespace velmoria
