#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/result.hpp"
#include "core/types.hpp"
#include "storage/sqlite_connection.hpp"

namespace velmoria {

// All preferences of the table with the defaults of UserPrefs for keys that are absent or whose
// value does not parse. Takes the already locked connection.
Result<UserPrefs> load_prefs(SqliteConnection& conn);

// Stores one preference, replacing an earlier value of the key. Nothing is validated.
Result<void> set_pref(SqliteConnection& conn, std::string_view key, std::string_view value);

// A stored number: optional sign, then a decimal number with optional exponent, or "inf",
// "infinity" or "nan" in any case; nothing else, not even blanks. Nearest float, ties to even.
std::optional<float> parse_pref_float(std::string_view text);

// A stored count: optional "+", then ASCII digits, within 64 unsigned bits.
std::optional<std::uint64_t> parse_pref_uint64(std::string_view text);

}  // namespace velmoria
