#include "context/unicode_lower.hpp"

#include <gtest/gtest.h>

#include "support/scoped_env.hpp"

namespace velmoria {
namespace {

TEST(UnicodeLower, FullMappingsInEveryLocale) {
  struct Case {
    const char* text;
    const char* lower;
  };
  const Case cases[] = {
      {"Visual Studio Code", "visual studio code"},
      {"\xC3\x84RGER \xC3\x96L", "\xC3\xA4rger \xC3\xB6l"},
      // Capital I with dot above lower-cases to i and a combining dot, not to a bare i.
      {"\xC4\xB0STANBUL", "i\xCC\x87stanbul"},
      // Sigma: final form at the end of a word, medial form elsewhere and alone.
      {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},
      {"\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},
      {"\xCE\xA3", "\xCF\x83"},
      // The Kelvin sign lower-cases to an ASCII k.
      {"\xE2\x84\xAA"
       "ITTY",
       "kitty"},
      {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(unicode_lower(c.text), c.lower) << c.text;

  // A Turkish locale must not turn I into a dotless i.
  testing::ScopedEnv locale("LC_ALL", "tr_TR.UTF-8");
  EXPECT_EQ(unicode_lower("ITERM2"), "iterm2");
}

}  // namespace
}  // namespace velmoria
