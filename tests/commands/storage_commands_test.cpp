/*
 * Writes preferences, mappings and usage logs through the commands and reads them back both
 * through the commands and by SQL on RawDatabase, which separates what is stored from what is
 * answered. Saving the same mapping again replaces its row, and ids sent by the caller are not
 * used for new rows. Usage statistics sum the durations per context after a cutoff, whose
 * arithmetic is also tested alone at the 64-bit limits. A stored row that cannot be read or a
 * locked database comes back as the call's error.
 */
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "commands/command_call.hpp"
#include "commands/mapping_rules.hpp"
#include "commands/storage_commands.hpp"
#include "core/clock.hpp"

namespace velmoria::testing {
namespace {

using nlohmann::json;

class StorageCommandsTest : public ::testing::Test {
 protected:
  StorageCommandsTest() { states.manage(std::make_shared<MappingRules>()); }

  StateRegistry states;
  // Built from states and used by raw, so these members depend on their order.
  StorageFixture fixture{states};
  RawDatabase raw{fixture};

  // Fills in an app mapping for Coding without an id; tests that need another type, an id or a
  // disabled row change the returned object.
  json mapping(const std::string& pattern, const std::string& beat_type, double frequency) {
    return {{"pattern", pattern},     {"pattern_type", "app"},       {"context_type", "Coding"},
            {"beat_type", beat_type}, {"beat_frequency", frequency}, {"enabled", true}};
  }
  json usage(const std::string& context, std::int64_t duration, std::int64_t timestamp) {
    return {{"context_type", context},
            {"beat_type", "Beta"},
            {"app_name", "code"},
            {"duration_secs", duration},
            {"timestamp", timestamp}};
  }
};

TEST_F(StorageCommandsTest, PreferencesAreStoredAsGivenAndReadWithTheirDefaults) {
  EXPECT_EQ(call(states, "get_prefs").value(),
            R"({"volume":0.025,"carrier_frequency":200.0,"detection_interval_secs":3,)"
            R"("auto_start":true,"minimize_to_tray":true,"telemetry_opt_in":false,)"
            R"("safety_warning_accepted":false,"onboarding_completed":false})");

  // Saving does not check the value, so loud is stored as it stands. Reading cannot turn it into a
  // number and falls back to the default of 0.025.
  EXPECT_EQ(call(states, "save_pref", {{"key", "volume"}, {"value", "loud"}}).value(), "null");
  EXPECT_EQ(call(states, "save_pref", {{"key", "onboarding_completed"}, {"value", "true"}}).value(),
            "null");
  EXPECT_EQ(call(states, "save_pref", {{"key", "gamma_enabled"}, {"value", "true"}}).value(),
            "null");

  const json prefs = json::parse(call(states, "get_prefs").value());
  EXPECT_EQ(prefs["volume"], 0.025);
  EXPECT_EQ(prefs["onboarding_completed"], true);
  // The row is stored, but get_prefs answers with a fixed set of keys, and this one is not among
  // them.
  EXPECT_FALSE(prefs.contains("gamma_enabled"));
  EXPECT_EQ(raw.column("SELECT value FROM user_prefs WHERE key = 'volume'"),
            std::vector<std::string>{"loud"});
}

TEST_F(StorageCommandsTest, SavingAMappingTwiceKeepsOneRowWithTheFirstId) {
  EXPECT_EQ(call(states, "get_mappings").value(), "[]");
  call(states, "save_mapping", {{"mapping", mapping("code", "Beta", 15)}});
  call(states, "save_mapping", {{"mapping", mapping("code", "Alpha", 10.1)}});

  // The row keeps id 1 and takes the beat type and frequency of the second save. The frequency is
  // held in 32 bits and printed as the shortest text that gives the same value, hence 10.1.
  EXPECT_EQ(call(states, "get_mappings").value(),
            R"([{"id":1,"pattern":"code","pattern_type":"app","context_type":"Coding",)"
            R"("beat_type":"Alpha","beat_frequency":10.1,"enabled":true}])");
  // The 32-bit value widened exactly, not the decimal 10.1.
  EXPECT_EQ(raw.column("SELECT beat_frequency = 10.100000381469727 AND beat_frequency <> 10.1 "
                       "FROM context_mappings"),
            std::vector<std::string>{"1"});
}

TEST_F(StorageCommandsTest, FrequenciesOfEveryMagnitudeAreAnsweredInTheirShortestForm) {
  // The four values are the largest 32-bit float, a whole number that has to keep its .0, the
  // smallest positive value and the negative normal value nearest to zero.
  call(states, "save_mapping", {{"mapping", mapping("a", "Beta", 3.4028235e38)}});
  call(states, "save_mapping", {{"mapping", mapping("b", "Beta", 1e6)}});
  call(states, "save_mapping", {{"mapping", mapping("c", "Beta", 1e-45)}});
  call(states, "save_mapping", {{"mapping", mapping("d", "Beta", -1.1754944e-38)}});
  const std::string listed = call(states, "get_mappings").value();
  for (const char* text : {"3.4028235e38", "1000000.0", "1e-45", "-1.1754944e-38"}) {
    // The comma after the number makes the match exact, so a longer number with the same beginning
    // is not taken for it.
    EXPECT_NE(listed.find(std::string("\"beat_frequency\":") + text + ","), std::string::npos)
        << listed;
  }
}

TEST_F(StorageCommandsTest, MappingsAreListedByPatternTypeThenPatternAndDeletedById) {
  // Saved first although it sorts last, so insertion order cannot pass for the expected order. The
  // ids become zeta 1, vim 2 and emacs 3.
  json title = mapping("zeta", "Beta", 14);
  title["pattern_type"] = "title";
  call(states, "save_mapping", {{"mapping", title}});
  call(states, "save_mapping", {{"mapping", mapping("vim", "Beta", 15)}});
  // An id of an existing row does not rename it: another pattern is another row.
  json renamed = mapping("emacs", "Theta", 6);
  renamed["id"] = 2;
  renamed["enabled"] = false;
  call(states, "save_mapping", {{"mapping", renamed}});

  json listed = json::parse(call(states, "get_mappings").value());
  // Both app rows come before the title row, and within app emacs comes before vim.
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0]["pattern"], "emacs");
  EXPECT_EQ(listed[0]["id"], 3);
  EXPECT_EQ(listed[0]["enabled"], false);
  EXPECT_EQ(listed[1]["pattern"], "vim");
  EXPECT_EQ(listed[2]["pattern"], "zeta");

  // Removes vim. The extra argument is ignored, and the unknown id in the next call is no error
  // either.
  EXPECT_EQ(call(states, "delete_mapping", {{"id", 2}, {"unused", "x"}}).value(), "null");
  EXPECT_EQ(call(states, "delete_mapping", {{"id", 99}}).value(), "null");
  listed = json::parse(call(states, "get_mappings").value());
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["pattern"], "emacs");
  EXPECT_EQ(listed[1]["pattern"], "zeta");
}

TEST_F(StorageCommandsTest, AStoredRowOfTheWrongKindFailsTheWholeList) {
  call(states, "save_mapping", {{"mapping", mapping("code", "Beta", 15)}});
  // Written by SQL because the row has to hold text where a number belongs. SQLite keeps text that
  // it cannot convert, even in a numeric column.
  raw.exec(
      "INSERT INTO context_mappings (pattern, context_type, beat_type, beat_frequency) "
      "VALUES ('x', 'Coding', 'Beta', 'fast')");
  EXPECT_NE(call(states, "get_mappings").error(), "");
  // Repairs the frequency, so the next failure can only come from enabled. Its value is 2 to the
  // power of 32, one more than 32 bits can hold; cutting it down to 32 bits would give 0 and pass
  // for false.
  raw.exec(
      "UPDATE context_mappings SET beat_frequency = 12, enabled = 4294967296 "
      "WHERE pattern = 'x'");
  EXPECT_NE(call(states, "get_mappings").error(), "");
  raw.exec("UPDATE context_mappings SET enabled = 2 WHERE pattern = 'x'");
  // One repaired row makes the whole list readable again. The integer 12 is answered as 12.0, and
  // an enabled value of 2 reads as true.
  const json listed = json::parse(call(states, "get_mappings").value());
  EXPECT_EQ(listed[1]["beat_frequency"], 12.0);
  EXPECT_EQ(listed[1]["enabled"], true);
}

TEST_F(StorageCommandsTest, UsageStatisticsSumTheRowsAfterTheCutoff) {
  // One reading of the clock serves all rows, so their distances from each other are exact.
  const std::int64_t now = unix_seconds_now();
  call(states, "log_usage", {{"log", usage("Coding", 100, now - 10)}});
  call(states, "log_usage", {{"log", usage("Coding", 200, now - 20)}});
  // Three days old, so it falls outside a window of one day and inside one of seven.
  json with_id = usage("Writing", 250, now - 3 * 86400);
  with_id["id"] = 77;
  call(states, "log_usage", {{"log", with_id}});
  // Has no duration, yet it still has to appear, with a sum of 0.
  call(states, "log_usage", {{"log", usage("DiscomfortStop", 0, now - 5)}});
  // Lies an hour ahead, which shows that the statistics have a lower bound in time but no upper
  // one.
  call(states, "log_usage", {{"log", usage("Gaming", 40, now + 3600)}});

  // The id 77 sent with the log is not used; as the third row it gets 3.
  EXPECT_EQ(raw.column("SELECT id FROM usage_logs WHERE context_type = 'Writing'"),
            std::vector<std::string>{"3"});

  struct Case {
    std::int64_t days;
    std::string expected;
  };
  // Sums are listed from largest to smallest, Coding being 100 + 200. With 0 days the cutoff is
  // the present, so only the row an hour ahead is left. With -1 it lies a day ahead, beyond that
  // row too, and the list is empty.
  const Case cases[] = {
      {1, R"([["Coding",300],["Gaming",40],["DiscomfortStop",0]])"},
      {7, R"([["Coding",300],["Writing",250],["Gaming",40],["DiscomfortStop",0]])"},
      {0, R"([["Gaming",40]])"},
      {-1, "[]"},
      // days × 86400 beyond the 64-bit range: the cutoff is held at the limit.
      {std::numeric_limits<std::int64_t>::max(),
       R"([["Coding",300],["Writing",250],["Gaming",40],["DiscomfortStop",0]])"},
      {std::numeric_limits<std::int64_t>::min(), "[]"},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(call(states, "get_usage_stats", {{"days", each.days}}).value(), each.expected)
        << "days " << each.days;
  }
}

TEST(UsageCutoffTest, StaysInsideTheSixtyFourBitRange) {
  constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::min();
  // Two days are 2 × 86400 = 172800 seconds; a negative count moves the cutoff into the future
  // instead.
  EXPECT_EQ(usage_cutoff(1000000, 2), 1000000 - 172800);
  EXPECT_EQ(usage_cutoff(1000000, -1), 1000000 + 86400);
  // The smallest number of days whose product with 86400 no longer fits. The cutoff goes to the
  // lowest value, so all rows count, and the opposite case below goes to the highest, so none do.
  EXPECT_EQ(usage_cutoff(1000000, MAX / 86400 + 1), MIN);
  EXPECT_EQ(usage_cutoff(1000000, MIN / 86400 - 1), MAX);
  // The product fits but the difference does not.
  EXPECT_EQ(usage_cutoff(-1000000, MAX / 86400), MIN);
}

TEST_F(StorageCommandsTest, ALockedDatabaseReachesTheCallerAsItsError) {
  // Makes the commands' writes fail, so each kind of write can show that it passes the database's
  // own text on.
  raw.hold_write_lock();
  EXPECT_EQ(call(states, "save_pref", {{"key", "volume"}, {"value", "0.1"}}).error(),
            "database is locked");
  EXPECT_EQ(call(states, "save_mapping", {{"mapping", mapping("code", "Beta", 15)}}).error(),
            "database is locked");
  EXPECT_EQ(call(states, "log_usage", {{"log", usage("Coding", 1, 1)}}).error(),
            "database is locked");
  raw.release_write_lock();
  // Checked after the release: the failed calls have left no rows behind, and none were written
  // late.
  EXPECT_EQ(raw.column("SELECT COUNT(*) FROM user_prefs"), std::vector<std::string>{"0"});
  EXPECT_EQ(call(states, "get_mappings").value(), "[]");
}

}  // namespace
}  // namespace velmoria::testing
