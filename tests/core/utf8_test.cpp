/*
 * Checks UTF-8 validation, the replacement of ill-formed bytes by U+FFFD, and the encoding of
 * single code points. Each table row ties the first two together: valid text must come through
 * unchanged.
 */
#include "core/utf8.hpp"

#include <gtest/gtest.h>

namespace velmoria {
namespace {

TEST(Utf8, ValidityAndLossyReplacement) {
  struct Case {
    std::string bytes;
    bool valid;
    std::string lossy;
  };
  const Case cases[] = {
      {"plain", true, "plain"},
      {"caf\xC3\xA9", true, "caf\xC3\xA9"},
      {"\xF0\x9F\x8E\xA7", true, "\xF0\x9F\x8E\xA7"},
      {"a\xFFz", false, "a\xEF\xBF\xBDz"},
      // An overlong form and a surrogate are ill-formed.
      {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      // A truncated sequence is one maximal subpart: one replacement.
      {"x\xE2\x82", false, "x\xEF\xBF\xBD"},
      {"\xE2\x82z", false, "\xEF\xBF\xBDz"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(utf8_lossy(c.bytes), c.lossy) << c.bytes;
  }
}

// One code point for each encoded length, from one byte to four, appended to the same string to
// show that earlier content stays.
TEST(Utf8, AppendsCodePoints) {
  std::string out;
  append_utf8(out, U'a');
  append_utf8(out, 0xE9);
  append_utf8(out, 0x20AC);
  append_utf8(out, 0x1F3A7);
  EXPECT_EQ(out, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA7");
}

}  // namespace
}  // namespace velmoria
