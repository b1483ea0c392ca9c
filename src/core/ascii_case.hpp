#pragma once

#include <string>
#include <string_view>

namespace velmoria {

// A to Z become a to z; every other byte stays as it is.
constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string ascii_lower(std::string_view text);

// Whether the text, lower-cased in ASCII, is exactly `lower_word`.
bool equals_ascii_lower(std::string_view text, std::string_view lower_word);

}  // namespace velmoria
