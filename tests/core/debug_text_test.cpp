#include "core/debug_text.hpp"

#include <gtest/gtest.h>

namespace velmoria {
namespace {

TEST(DebugQuoted, EscapesQuotesBackslashesAndControlCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {R"(say "hi" \o/)", R"("say \"hi\" \\o/")"},
      {"a\nb\rc\td", R"("a\nb\rc\td")"},
      {std::string("nul\0end", 7), R"("nul\0end")"},
      {"\x01\x1F\x7F", R"("\u{1}\u{1f}\u{7f}")"},
      // C1 controls are escaped; the letters around them in the same lead byte range are not.
      {"\xC2\x85\xC2\x9F\xC2\xA0\xC3\xA9", "\"\\u{85}\\u{9f}\xC2\xA0\xC3\xA9\""},
      {"\xF0\x9F\x8E\xA7", "\"\xF0\x9F\x8E\xA7\""},
      {"bad\xFF\xC2", "\"bad\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(debug_quoted(text), quoted) << text;
}

}  // namespace
}  // namespace velmoria
