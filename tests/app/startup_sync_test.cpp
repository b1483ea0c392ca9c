/*
 * Checks that stored volume and carrier preferences reach a fresh AudioState clamped into range,
 * and that a preferences table that cannot be read leaves the defaults in place with a warning.
 * Each case goes through sync_with, which seeds a database in a temporary directory, runs
 * startup_sync on it and hands back both levels with the captured standard output. Nothing passes
 * from one case to the next, because the directory, the storage and the audio state are built
 * anew.
 */
#include "app/startup_sync.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <limits>
#include <optional>
#include <string>

#include "audio/audio_state.hpp"
#include "storage/prefs.hpp"
#include "storage/storage_state.hpp"
#include "support/temp_dir.hpp"

namespace velmoria {
namespace {

struct SyncOutcome {
  float volume;
  float carrier;
  std::string log;
};

// An empty optional leaves that preference as open_storage made it, so the sync meets an unset
// value and not an empty string.
SyncOutcome sync_with(std::optional<std::string> volume, std::optional<std::string> carrier,
                      bool drop_prefs = false) {
  testing::TempDir dir;
  auto storage = open_storage(dir.path());
  EXPECT_TRUE(storage) << storage.error();
  (*storage)->conn.with_lock([&](SqliteConnection& conn) {
    if (volume) {
      EXPECT_TRUE(set_pref(conn, "volume", *volume));
    }
    if (carrier) {
      EXPECT_TRUE(set_pref(conn, "carrier_frequency", *carrier));
    }
    // With the table gone the sync has nothing to read, although the values were stored just
    // before.
    if (drop_prefs) sqlite3_exec(conn.get(), "DROP TABLE user_prefs", nullptr, nullptr, nullptr);
  });
  AudioState audio;
  ::testing::internal::CaptureStdout();
  // Capture starts after the storage is opened and seeded, so the log holds just what the sync
  // prints.
  startup_sync(**storage, audio);
  std::string log = ::testing::internal::GetCapturedStdout();
  return {audio.volume.get(), audio.carrier_frequency.get(), log};
}

TEST(StartupSync, CopiesStoredLevelsWithinTheCommandRanges) {
  struct Case {
    std::optional<std::string> volume, carrier;
    float expected_volume, expected_carrier;
    const char* line;
  };
  // Volumes end up within 0 to 0.25 and carriers within 100 to 400 Hz: 1.5 becomes 0.25 and 50
  // becomes 100. Infinite and NaN texts give the defaults and not the nearest bound, so "-inf"
  // yields 0.025, not 0.
  const Case cases[] = {
      {std::nullopt, std::nullopt, 0.025f, 200.0f, "Startup sync: volume=0.025 carrier=200 Hz"},
      {"0.1", "432.5", 0.1f, 400.0f, "Startup sync: volume=0.100 carrier=400 Hz"},
      {"0.1", "150.5", 0.1f, 150.5f, "Startup sync: volume=0.100 carrier=150.5 Hz"},
      // Levels the commands would refuse never reach the engine unchecked.
      {"1.5", "50", 0.25f, 100.0f, "Startup sync: volume=0.250 carrier=100 Hz"},
      {"-1", "1000", 0.0f, 400.0f, "Startup sync: volume=0.000 carrier=400 Hz"},
      {"nan", "inf", 0.025f, 200.0f, "Startup sync: volume=0.025 carrier=200 Hz"},
      {"-inf", "NaN", 0.025f, 200.0f, "Startup sync: volume=0.025 carrier=200 Hz"},
  };
  for (const auto& c : cases) {
    SyncOutcome outcome = sync_with(c.volume, c.carrier);
    const std::string label = c.volume.value_or("-") + " / " + c.carrier.value_or("-");
    EXPECT_EQ(outcome.volume, c.expected_volume) << label;
    EXPECT_EQ(outcome.carrier, c.expected_carrier) << label;
    EXPECT_NE(outcome.log.find("[velmoria_lib][INFO] [velmoria:audio] " + std::string(c.line)),
              std::string::npos)
        << label << ": " << outcome.log;
  }
}

TEST(StartupSync, UnreadablePreferencesKeepTheDefaultsAndWarn) {
  // Both stored values differ from the defaults, so a sync that still got hold of them would show.
  SyncOutcome outcome = sync_with("0.1", "300", true);
  EXPECT_EQ(outcome.volume, 0.025f);
  EXPECT_EQ(outcome.carrier, 200.0f);
  EXPECT_NE(outcome.log.find("[velmoria_lib][WARN] [velmoria:audio] Startup sync failed: "),
            std::string::npos)
      << outcome.log;
}

}  // namespace
}  // namespace velmoria
