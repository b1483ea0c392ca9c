#pragma once

namespace velmoria {

// The lower-case hexadecimal digits, by value.
inline constexpr char HEX_DIGITS[] = "0123456789abcdef";

// The value of one hexadecimal digit of either case, or -1 for any other character.
constexpr int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace velmoria
