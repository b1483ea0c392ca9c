/*
 * Lower-cases UTF-8 text without regard to the locale, for comparing names and titles. ASCII text
 * takes a short path; other text is decoded into code points, because the form of a sigma depends
 * on its neighbours, and is then encoded again one character at a time.
 */
#include "context/unicode_lower.hpp"

#include <glib.h>

#include <vector>

#include "core/ascii_case.hpp"
#include "core/utf8.hpp"

namespace velmoria {
namespace {

constexpr char32_t CAPITAL_I_WITH_DOT = 0x0130;
constexpr char32_t CAPITAL_SIGMA = 0x03A3;
constexpr char32_t SMALL_SIGMA = 0x03C3;
constexpr char32_t FINAL_SIGMA = 0x03C2;

bool is_cased(char32_t c) {
  return g_unichar_isupper(c) || g_unichar_islower(c) || g_unichar_istitle(c);
}

// Characters that the final-sigma test looks through (Unicode's Case_Ignorable, closely).
bool is_case_ignorable(char32_t c) {
  switch (g_unichar_type(c)) {
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
    case G_UNICODE_FORMAT:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_MODIFIER_SYMBOL:
      return true;
    default:
      return c == U'\'' || c == U'.' || c == U':' || c == 0x00B7 || c == 0x2019;
  }
}

// Capital sigma becomes final sigma after a cased letter when no cased letter follows.
bool is_final_sigma(const std::vector<char32_t>& chars, std::size_t at) {
  // The nearest character before that is not ignorable decides. In "ΣΑΣ" the first sigma has none
  // and becomes σ, while the last follows a letter and ends the word, giving "σας".
  bool cased_before = false;
  for (std::size_t i = at; i-- > 0;) {
    if (is_case_ignorable(chars[i])) continue;
    cased_before = is_cased(chars[i]);
    break;
  }
  if (!cased_before) return false;
  for (std::size_t i = at + 1; i < chars.size(); ++i) {
    if (is_case_ignorable(chars[i])) continue;
    return !is_cased(chars[i]);
  }
  return true;
}

}  // namespace

std::string unicode_lower(std::string_view text) {
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return ascii_lower(text);

  // g_utf8_next_char and g_utf8_get_char need valid UTF-8, so invalid input is repaired first.
  const std::string valid = is_valid_utf8(text) ? std::string(text) : utf8_lossy(text);
  std::vector<char32_t> chars;
  const char* end = valid.data() + valid.size();
  for (const char* p = valid.data(); p < end; p = g_utf8_next_char(p)) {
    chars.push_back(g_utf8_get_char(p));
  }

  std::string out;
  out.reserve(valid.size());
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (c == CAPITAL_I_WITH_DOT) {
      // This letter lower-cases to two code points, i and the combining dot U+0307, which
      // g_unichar_tolower cannot return as one character.
      out += "i\xCC\x87";
    } else if (c == CAPITAL_SIGMA) {
      append_utf8(out, is_final_sigma(chars, i) ? FINAL_SIGMA : SMALL_SIGMA);
    } else {
      append_utf8(out, g_unichar_tolower(c));
    }
  }
  return out;
}

}  // namespace velmoria
