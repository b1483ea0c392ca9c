#include "context/unicode_lower.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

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
}

// Switches the process to a Turkish locale, compiled into a temporary directory when the system
// has none installed, and back on destruction.
class TurkishLocale {
 public:
  TurkishLocale() : previous_(setlocale(LC_ALL, nullptr)) {
    if (setlocale(LC_ALL, NAME) != nullptr) return;
    const std::string command =
        "localedef -i tr_TR -f UTF-8 '" + (dir_.path() / NAME).string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return;
    search_path_.emplace("LOCPATH", dir_.path().string());
    setlocale(LC_ALL, NAME);
  }
  ~TurkishLocale() { setlocale(LC_ALL, previous_.c_str()); }
  TurkishLocale(const TurkishLocale&) = delete;
  TurkishLocale& operator=(const TurkishLocale&) = delete;

  bool active() const {
    const char* current = setlocale(LC_ALL, nullptr);
    return current != nullptr && std::string(current) == NAME;
  }

 private:
  static constexpr const char* NAME = "tr_TR.UTF-8";
  std::string previous_;
  testing::TempDir dir_;
  std::optional<testing::ScopedEnv> search_path_;
};

TEST(UnicodeLower, ATurkishLocaleChangesNothing) {
  const TurkishLocale turkish;
  if (!turkish.active()) GTEST_SKIP() << "no Turkish locale can be made here";
  // Locale-aware lower-casing would give a dotless i for I, and a bare i for the dotted capital.
  EXPECT_EQ(unicode_lower("\xC3\x84RGER IN ITERM2"), "\xC3\xA4rger in iterm2");
  EXPECT_EQ(unicode_lower("\xC4\xB0STANBUL"), "i\xCC\x87stanbul");
  EXPECT_EQ(unicode_lower("ITERM2"), "iterm2");
}

}  // namespace
}  // namespace velmoria
