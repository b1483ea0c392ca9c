/*
 * Reads the key/value table user_prefs into a UserPrefs and writes single entries back. Values are
 * stored as text, so load_prefs sends numbers through the two strict parsers and compares booleans
 * with literal words. The float parser checks the syntax itself before it calls std::from_chars,
 * and uses the magnitude found on the way to settle values outside the float range.
 */
#include "storage/prefs.hpp"

#include <charconv>
#include <limits>
#include <string>

#include "core/ascii_case.hpp"
#include "storage/sqlite_statement.hpp"

namespace velmoria {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Digits, an optional point with fraction (at least one digit in all), then an optional
// exponent. Gives the decimal exponent of the leading nonzero digit, for telling an overflow
// from an underflow.
bool is_decimal_number(std::string_view text, long long& magnitude) {
  // "12.5e3" gives leading 1 and exponent 3, so magnitude 4, as 12500 is 1.25 * 10^4. A second
  // point ends the loop and is then refused, since only an exponent may follow.
  std::size_t at = 0;
  std::size_t digits = 0;
  long long leading = 0;
  bool seen_nonzero = false;
  bool after_point = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.' && !after_point) {
      after_point = true;
      continue;
    }
    if (!is_digit(c)) break;
    ++digits;
    if (!seen_nonzero) {
      if (c != '0') {
        seen_nonzero = true;
        if (after_point) --leading;  // 0.05: the leading digit stands at 10^-2
      } else if (after_point) {
        --leading;
      }
    } else if (!after_point) {
      ++leading;
    }
  }
  // Refuses "", "." and "e5", which have no digit before the exponent.
  if (digits == 0) return false;
  long long exponent = 0;
  if (at < text.size()) {
    if (text[at] != 'e' && text[at] != 'E') return false;
    ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    const std::size_t exponent_start = at;
    for (; at < text.size() && is_digit(text[at]); ++at) {
      // Stops growing at six digits, at most 999999, so a long exponent cannot overflow; its other
      // digits are still consumed and checked.
      if (exponent < 100000) exponent = exponent * 10 + (text[at] - '0');
    }
    // Refuses "1e" and "1e+", which lack exponent digits, and trailing text as in "1e5x".
    if (at == exponent_start || at != text.size()) return false;
    if (negative) exponent = -exponent;
  }
  magnitude = leading + exponent;
  return true;
}

}  // namespace

std::optional<float> parse_pref_float(std::string_view text) {
  bool negative = false;
  std::string_view body = text;
  // The sign is taken off here because from_chars accepts no "+". Only one is removed, so "+-5"
  // fails the syntax check below.
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (equals_ascii_lower(body, "inf") || equals_ascii_lower(body, "infinity")) {
    return negative ? -std::numeric_limits<float>::infinity()
                    : std::numeric_limits<float>::infinity();
  }
  if (equals_ascii_lower(body, "nan")) {
    return negative ? -std::numeric_limits<float>::quiet_NaN()
                    : std::numeric_limits<float>::quiet_NaN();
  }
  long long magnitude = 0;
  // Needed before from_chars, which would itself accept forms such as "nan(x)" or stop early at a
  // bad tail.
  if (!is_decimal_number(body, magnitude)) return std::nullopt;
  float value = 0.0f;
  const auto [end, error] =
      std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves value untouched when out of range and does not tell which way. "0.05e60"
    // has magnitude -2 + 60 = 58 and becomes infinity; "1e-60" has -60 and becomes 0.
    value = magnitude > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
  } else if (error != std::errc() || end != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::optional<std::uint64_t> parse_pref_uint64(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // Refuses "-5", blanks and a second "+". After this only overflow can fail, as with
  // 18446744073709551616, which is 2^64.
  for (const char c : text) {
    if (!is_digit(c)) return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A number that does not parse falls back to its default, but a row that cannot be read as text
// fails the whole load. Unknown keys are skipped.
Result<UserPrefs> load_prefs(SqliteConnection& conn) {
  const UserPrefs defaults;
  UserPrefs prefs;
  SqliteStatement statement =
      TRY(SqliteStatement::prepare(conn, "SELECT key, value FROM user_prefs"));
  while (TRY(statement.step())) {
    const std::string key = TRY(statement.column_text(0));
    const std::string value = TRY(statement.column_text(1));

    if (key == "volume") {
      prefs.volume = parse_pref_float(value).value_or(defaults.volume);
    } else if (key == "carrier_frequency") {
      prefs.carrier_frequency = parse_pref_float(value).value_or(defaults.carrier_frequency);
    } else if (key == "detection_interval_secs") {
      prefs.detection_interval_secs =
          parse_pref_uint64(value).value_or(defaults.detection_interval_secs);
    } else if (key == "auto_start") {
      // For this key and the next, everything except the exact text "false" means on, even "0".
      prefs.auto_start = value != "false";
    } else if (key == "minimize_to_tray") {
      prefs.minimize_to_tray = value != "false";
    } else if (key == "telemetry_opt_in") {
      // From here on the test is reversed: only the exact text "true" means on, so "TRUE" or "1"
      // reads as off.
      prefs.telemetry_opt_in = value == "true";
    } else if (key == "safety_warning_accepted") {
      prefs.safety_warning_accepted = value == "true";
    } else if (key == "onboarding_completed") {
      prefs.onboarding_completed = value == "true";
    }
  }
  return prefs;
}

// The key is not checked against those load_prefs knows, so a misspelt one is stored and then
// ignored on loading.
Result<void> set_pref(SqliteConnection& conn, std::string_view key, std::string_view value) {
  return execute(conn,
                 "INSERT INTO user_prefs (key, value) VALUES (?1, ?2)\n"
                 "                 ON CONFLICT(key) DO UPDATE SET value = ?2",
                 {key, value});
}

}  // namespace velmoria
