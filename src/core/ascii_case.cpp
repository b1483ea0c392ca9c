/*
 * Folds text byte by byte with the header's constexpr ascii_lower, for copies and for comparisons.
 */
#include "core/ascii_case.hpp"

namespace velmoria {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

bool equals_ascii_lower(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only `text` is folded, so a capital A to Z in `lower_word` never matches.
    if (ascii_lower(text[i]) != lower_word[i]) return false;
  }
  return true;
}

}  // namespace velmoria
