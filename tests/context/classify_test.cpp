/*
 * Checks how an application name, a window title and the hour are turned into a context type. The
 * sources are tried in order: exact application name, title rules, known names inside words, then
 * time of day. Clock and hour are passed to the detector as functions, so most rows do not depend
 * on when or where the test runs.
 */
#include "context/detector/classify.hpp"

#include <gtest/gtest.h>

#include "context/detector/app_contexts.hpp"
#include "support/scoped_env.hpp"

namespace velmoria {
namespace {

// One classification: hour is the local hour from 0 to 23, and it matters only when the name and
// the title decide nothing.
struct Case {
  const char* app;
  const char* title;
  int hour;
  ContextType expected;
};

TEST(Classify, SourcesInOrder) {
  using enum ContextType;
  // Night runs from 22 through 5, as the rows for 5, 6, 21 and 22 show. The hour alone does not
  // settle it: "xyz" at 23 gives SleepPrep, but "mygame" at 3 and a pull request title at 23 stay
  // Ambient.
  const Case cases[] = {
      // Exact step: case counts, and it wins over every rule.
      {"kitty", "Zoom: Weekly Meeting", 12, Coding},
      {"Kitty", "xyz", 12, Coding},
      {"slack", "xyz", 12, Communication},
      // Title rules, case-insensitive, on the title only.
      {"unlisted", "Zoom: Weekly Meeting", 12, Meeting},
      {"unlisted", "ZOOM: WEEKLY MEETING", 12, Meeting},
      {"unlisted", "Spotify: Daily Mix", 12, Music},
      {"unlisted", "\xC5\xBFpotify: Daily Mix", 12, Music},  // long s folds to s
      {"firefox", "firefox: Pull request 12 - GitHub", 12, Coding},
      {"firefox", "Pull request 12 - GitHub", 12, Ambient},
      {"unlisted", "chrome: Draft - docs.google.com", 12, Writing},
      {"unlisted", "firefox: Inbox - mail.google.com", 12, Communication},
      {"unlisted", "chrome: Lecture - YouTube", 12, PassiveWatch},
      {"unlisted", "chrome: lofi beats - YouTube", 12, Music},  // rows 4 and 5: the first wins
      {"unlisted", "Battle.net: Launcher", 12, Gaming},
      {"unlisted", "BattleXnet: Launcher", 12, Ambient},  // the dot is literal
      // Loose step: known names inside words of the name or the title.
      {"unlisted", "They said yes", 12, Communication},
      {"my-steam-helper", "xyz", 23, Gaming},
      // Time of day.
      {"Unknown", "Unknown", 5, SleepPrep},
      {"Unknown", "Unknown", 6, Ambient},
      {"Unknown", "Unknown", 21, Ambient},
      {"Unknown", "Unknown", 22, SleepPrep},
      {"Unknown", "Unknown", 0, SleepPrep},
      {"unlisted", "Review Pull Request #5", 23, Ambient},
      {"unlisted", "xyz", 23, SleepPrep},
      {"unlisted", "see github.com/x", 3, Ambient},
      {"mygame", "xyz", 3, Ambient},
  };
  for (const Case& c : cases) {
    // A new detector for each row, with the clock fixed at zero and the hour taken from the row.
    // The reference to c stays valid because the detector ends with the iteration.
    ContextDetector detector([] { return std::int64_t{0}; }, [&c] { return c.hour; });
    EXPECT_EQ(classify(detector, c.app, c.title), c.expected)
        << c.app << " / " << c.title << " at " << c.hour;
  }
}

TEST(Classify, HourFollowsClockAndTimeZone) {
  // 2024-01-01 23:30 UTC is 08:30 the next morning in Tokyo.
  ContextDetector detector([] { return std::int64_t{1704151800000}; });
  {
    // The detector already exists when TZ changes, so the zone has to be looked up at
    // classification and not kept from construction.
    testing::ScopedEnv tz("TZ", "UTC0");
    EXPECT_EQ(classify(detector, "Unknown", "Unknown"), ContextType::SleepPrep);
  }
  {
    // POSIX zone strings count the offset westward, so "JST-9" is nine hours ahead of UTC.
    testing::ScopedEnv tz("TZ", "JST-9");
    EXPECT_EQ(classify(detector, "Unknown", "Unknown"), ContextType::Ambient);
  }
}

TEST(Classify, BuiltInTableHoldsEveryListedName) {
  const AppContexts contexts = default_app_contexts();
  // The count catches lost or added names; the samples below catch wrong contexts. at() throws for
  // a name that is absent, which also fails the test.
  EXPECT_EQ(contexts.size(), 145u);
  EXPECT_EQ(contexts.at("Fleet"), ContextType::Coding);
  EXPECT_EQ(contexts.at("OpenOffice Writer"), ContextType::Writing);
  EXPECT_EQ(contexts.at("Aseprite"), ContextType::Creative);
  EXPECT_EQ(contexts.at("Proton Mail"), ContextType::Communication);
  EXPECT_EQ(contexts.at("Around"), ContextType::Meeting);
  EXPECT_EQ(contexts.at("Petit Bambou"), ContextType::Relaxation);
  EXPECT_EQ(contexts.at("Baldur's Gate"), ContextType::Gaming);
  EXPECT_EQ(contexts.at("AIMP"), ContextType::Music);
}

}  // namespace
}  // namespace velmoria
