/*
 * Tests how user preferences are read from and written to their table of text keys and values. Two
 * parsers turn text into numbers or nothing, and load_prefs starts from the defaults and replaces
 * a field only where the stored text is valid for it. Bad text is therefore harmless to the rest,
 * while a value of the wrong column type or a database error fails the whole load. The parser
 * tests need no database; the others run on the storage fixture, whose connection they borrow
 * through with_conn.
 */
#include "storage/prefs.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "storage_fixture.hpp"

namespace velmoria {
namespace {

TEST(PrefFloat, AcceptsOnlyTheWholeNumberForms) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* text;
    std::optional<float> value;
  };
  // Values out of range are not errors: 1e39 is above the largest float (about 3.4e38) and becomes
  // infinity, and 1e-50 becomes 0. 1e-40 is still held as a subnormal, but 0.000001e-40 is 1e-46,
  // too small even for that. 16777217 is 2^24 + 1, which a float cannot hold, so it rounds to
  // 16777216.
  const Case cases[] = {
      {"0.5", 0.5f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"-0.3", -0.3f},
      {"+2", 2.0f},
      {"25e-3", 0.025f},
      {"2.5E+1", 25.0f},
      {"0.1", 0.1f},
      {"1e-1", 0.1f},
      {"inf", inf},
      {"-Infinity", -inf},
      {"+INF", inf},
      {"1e39", inf},
      {"-1e400", -inf},
      {"1e-50", 0.0f},
      {"1e-40", 1e-40f},
      {"0.000001e-40", 0.0f},
      {"000123", 123.0f},
      {"16777217", 16777216.0f},
      {"", std::nullopt},
      {" 0.5", std::nullopt},
      {"0.5 ", std::nullopt},
      {"0,5", std::nullopt},
      {"0x1p3", std::nullopt},
      {"1e", std::nullopt},
      {".", std::nullopt},
      {"+", std::nullopt},
      {"e5", std::nullopt},
      {"1e+", std::nullopt},
      {"--1", std::nullopt},
      {"infinit", std::nullopt},
      {"nan(1)", std::nullopt},
      {"abc", std::nullopt},
      {"1.2.3", std::nullopt},
  };
  for (const Case& c : cases) {
    // The comparison is exact, so `0.1` and `1e-1` must give the very same float as the literal.
    EXPECT_EQ(parse_pref_float(c.text), c.value) << '"' << c.text << '"';
  }
  // NaN is not equal to itself, so it cannot stand in the table above. Negative zero equals zero,
  // so only its sign bit tells them apart.
  EXPECT_TRUE(std::isnan(parse_pref_float("NaN").value()));
  EXPECT_TRUE(std::isnan(parse_pref_float("-nan").value()));
  EXPECT_TRUE(std::signbit(parse_pref_float("-0").value()));
}

TEST(PrefInteger, AcceptsOnlyUnsignedDecimal) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> value;
  };
  // The largest 64-bit value is accepted and one more is refused, neither wrapped nor clamped. A
  // leading zero does not mean octal: `010` is 10, not 8. A minus sign is refused outright, where
  // strtoull would turn `-1` into the largest value.
  const Case cases[] = {
      {"3", 3},
      {"+10", 10},
      {"010", 10},
      {"18446744073709551615", 18446744073709551615ull},
      {"18446744073709551616", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-5", std::nullopt},
      {"-1", std::nullopt},
      {"3.0", std::nullopt},
      {" 3", std::nullopt},
      {"3 ", std::nullopt},
      {"++3", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_pref_uint64(c.text), c.value) << '"' << c.text << '"';
  }
}

using Prefs = StorageTest;

TEST_F(Prefs, EmptyTableGivesEveryDefault) {
  // The outer value() throws if the load failed, so an error cannot pass for a set of defaults.
  const UserPrefs prefs =
      with_conn([](SqliteConnection& conn) { return load_prefs(conn); }).value();
  EXPECT_EQ(prefs.volume, 0.025f);
  EXPECT_EQ(prefs.carrier_frequency, 200.0f);
  EXPECT_EQ(prefs.detection_interval_secs, 3u);
  EXPECT_TRUE(prefs.auto_start);
  EXPECT_TRUE(prefs.minimize_to_tray);
  EXPECT_FALSE(prefs.telemetry_opt_in);
  EXPECT_FALSE(prefs.safety_warning_accepted);
  EXPECT_FALSE(prefs.onboarding_completed);
}

TEST_F(Prefs, StoredTextsAreReadByTheirRules) {
  struct Case {
    const char* key;
    const char* value;
    UserPrefs expected;
  };
  // Builds an expectation from the defaults with one field changed, so each case also shows that
  // the other fields stay as they were.
  const auto with = [](auto change) {
    UserPrefs prefs;
    change(prefs);
    return prefs;
  };
  // A switch leaves its default only on the exact lower-case word for the opposite: `False` and
  // `0` keep auto_start on, and `TRUE` and `1` keep telemetry off. Numbers are not limited here,
  // so a volume of -3 is loaded as it stands. Keys are matched by case, and unknown ones are
  // ignored.
  const Case cases[] = {
      {"volume", "abc", UserPrefs{}},
      {"volume", "0.1", with([](UserPrefs& p) { p.volume = 0.1f; })},
      {"volume", "1e-1", with([](UserPrefs& p) { p.volume = 0.1f; })},
      {"volume", " 0.1", UserPrefs{}},
      {"volume", "-3", with([](UserPrefs& p) { p.volume = -3.0f; })},
      {"carrier_frequency", "440", with([](UserPrefs& p) { p.carrier_frequency = 440.0f; })},
      {"carrier_frequency", "", UserPrefs{}},
      {"detection_interval_secs", "+10",
       with([](UserPrefs& p) { p.detection_interval_secs = 10; })},
      {"detection_interval_secs", "010",
       with([](UserPrefs& p) { p.detection_interval_secs = 10; })},
      {"detection_interval_secs", "-1", UserPrefs{}},
      {"detection_interval_secs", "18446744073709551616", UserPrefs{}},
      {"auto_start", "False", UserPrefs{}},
      {"auto_start", "0", UserPrefs{}},
      {"auto_start", "false", with([](UserPrefs& p) { p.auto_start = false; })},
      {"minimize_to_tray", "false", with([](UserPrefs& p) { p.minimize_to_tray = false; })},
      {"telemetry_opt_in", "TRUE", UserPrefs{}},
      {"telemetry_opt_in", "1", UserPrefs{}},
      {"telemetry_opt_in", "true", with([](UserPrefs& p) { p.telemetry_opt_in = true; })},
      {"safety_warning_accepted", "true",
       with([](UserPrefs& p) { p.safety_warning_accepted = true; })},
      {"onboarding_completed", "true", with([](UserPrefs& p) { p.onboarding_completed = true; })},
      {"Volume", "0.2", UserPrefs{}},
      {"gamma_enabled", "true", UserPrefs{}},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty table; a row left by an earlier one would change a field that
    // this one expects at its default.
    run("DELETE FROM user_prefs");
    const auto loaded = with_conn([&](SqliteConnection& conn) {
      EXPECT_TRUE(set_pref(conn, c.key, c.value));
      return load_prefs(conn);
    });
    ASSERT_TRUE(loaded) << loaded.error();
    const UserPrefs& p = *loaded;
    const UserPrefs& e = c.expected;
    const std::string label = std::string(c.key) + "=\"" + c.value + "\"";
    EXPECT_EQ(p.volume, e.volume) << label;
    EXPECT_EQ(p.carrier_frequency, e.carrier_frequency) << label;
    EXPECT_EQ(p.detection_interval_secs, e.detection_interval_secs) << label;
    EXPECT_EQ(p.auto_start, e.auto_start) << label;
    EXPECT_EQ(p.minimize_to_tray, e.minimize_to_tray) << label;
    EXPECT_EQ(p.telemetry_opt_in, e.telemetry_opt_in) << label;
    EXPECT_EQ(p.safety_warning_accepted, e.safety_warning_accepted) << label;
    EXPECT_EQ(p.onboarding_completed, e.onboarding_completed) << label;
  }
}

TEST_F(Prefs, SettingAKeyAgainReplacesItsValue) {
  with_conn([](SqliteConnection& conn) {
    ASSERT_TRUE(set_pref(conn, "volume", "0.2"));
    ASSERT_TRUE(set_pref(conn, "volume", "0.05"));
    // Quotes in the key and the value must come back unchanged, and a key that no preference uses
    // can still be stored.
    ASSERT_TRUE(set_pref(conn, "any key 'quoted'", "any \"text\""));
  });
  EXPECT_EQ(rows("SELECT key, value FROM user_prefs ORDER BY key"),
            (std::vector<std::vector<std::string>>{{"any key 'quoted'", "any \"text\""},
                                                   {"volume", "0.05"}}));
}

TEST_F(Prefs, ValueThatIsNotTextFailsTheWholeLoad) {
  // The blob sits under a key that no preference uses, next to a valid volume, and still fails the
  // load. Text that cannot be parsed would only have given a default.
  run("INSERT INTO user_prefs (key, value) VALUES ('volume', '0.2'), ('other', X'00')");
  const auto loaded = with_conn([](SqliteConnection& conn) { return load_prefs(conn); });
  ASSERT_FALSE(loaded);
  // Columns are counted from 0, so index 1 is the value, after the key.
  EXPECT_EQ(loaded.error(), "Invalid column type Blob at index: 1, name: value");
}

TEST_F(Prefs, DatabaseErrorTextIsPassedOn) {
  // With the table gone, both reading and writing must return SQLite's own message without adding
  // to it.
  run("DROP TABLE user_prefs");
  with_conn([](SqliteConnection& conn) {
    EXPECT_EQ(load_prefs(conn).error(), "no such table: user_prefs");
    EXPECT_EQ(set_pref(conn, "k", "v").error(), "no such table: user_prefs");
  });
}

}  // namespace
}  // namespace velmoria
