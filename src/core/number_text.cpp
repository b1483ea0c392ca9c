#include "core/number_text.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace velmoria {

std::string float_text(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  std::array<char, 64> buffer{};
  // Plain decimal notation, never an exponent, as the shortest round-trip digits.
  auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (error != std::errc()) return "0";
  return std::string(buffer.data(), end);
}

std::string float_json(float value) {
  if (!std::isfinite(value)) return "null";
  std::string text = float_text(value);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

std::string fixed_text(double value, int decimals) {
  std::array<char, 512> buffer{};
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, decimals);
  if (error != std::errc()) return "0";
  return std::string(buffer.data(), end);
}

}  // namespace velmoria
