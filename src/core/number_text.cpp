#include "core/number_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace velmoria {
namespace {

// A finite float as its shortest round-trip digits: value = ±0.digits × 10^point.
struct ShortestDigits {
  bool negative = false;
  std::string digits;
  int point = 0;
};

ShortestDigits shortest_digits(float value) {
  std::array<char, 32> buffer{};
  // Scientific form without a precision gives the shortest digits that read back the same.
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                          std::chars_format::scientific);
  (void)error;  // 32 characters hold every float in this form
  const std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  ShortestDigits shortest;
  std::size_t i = 0;
  if (text[i] == '-') {
    shortest.negative = true;
    ++i;
  }
  for (; text[i] != 'e'; ++i) {
    if (text[i] != '.') shortest.digits += text[i];
  }
  // from_chars takes no "+" sign.
  const std::size_t exponent_from = text[i + 1] == '+' ? i + 2 : i + 1;
  int exponent = 0;
  std::from_chars(text.data() + exponent_from, text.data() + text.size(), exponent);
  shortest.point = exponent + 1;
  return shortest;
}

// Plain decimal notation: zeros fill up to the point or after it, so no exponent is needed.
std::string plain_decimal(const ShortestDigits& shortest, bool whole_keeps_fraction) {
  std::string text = shortest.negative ? "-" : "";
  const std::string& digits = shortest.digits;
  const int count = static_cast<int>(digits.size());
  if (shortest.point >= count) {
    text += digits + std::string(static_cast<std::size_t>(shortest.point - count), '0');
    if (whole_keeps_fraction) text += ".0";
  } else if (shortest.point > 0) {
    const auto point = static_cast<std::size_t>(shortest.point);
    text += digits.substr(0, point) + "." + digits.substr(point);
  } else {
    text += "0." + std::string(static_cast<std::size_t>(-shortest.point), '0') + digits;
  }
  return text;
}

// One digit before the point and a decimal exponent, as in 3.4028235e38 or 1e-45.
std::string exponent_form(const ShortestDigits& shortest) {
  std::string text = shortest.negative ? "-" : "";
  text += shortest.digits.substr(0, 1);
  if (shortest.digits.size() > 1) text += "." + shortest.digits.substr(1);
  return text + "e" + std::to_string(shortest.point - 1);
}

// JSON keeps plain decimals from 1e-6 up to below 1e13; beyond, the zeros would outnumber the
// digits, so the exponent form takes over, as JSON writers commonly do.
bool json_plain_range(const ShortestDigits& shortest) {
  return shortest.point > -6 && shortest.point <= 13;
}

}  // namespace

std::string float_text(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  return plain_decimal(shortest_digits(value), false);
}

std::string float_json(float value) {
  if (!std::isfinite(value)) return "null";
  const ShortestDigits shortest = shortest_digits(value);
  return json_plain_range(shortest) ? plain_decimal(shortest, true) : exponent_form(shortest);
}

std::string fixed_text(double value, int decimals) {
  std::array<char, 512> buffer{};
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, decimals);
  if (error != std::errc()) return "0";
  return std::string(buffer.data(), end);
}

}  // namespace velmoria
