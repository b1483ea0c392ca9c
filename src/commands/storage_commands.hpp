#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "core/types.hpp"
#include "storage/usage_total.hpp"

namespace velmoria {

struct MappingRules;
struct StorageState;

Result<UserPrefs> get_prefs(StorageState& storage);
// Stores the preference as given; saving `auto_start` also writes or removes the autostart
// entry to match, and answers that step's error when it fails.
Result<void> save_pref(const std::string& key, const std::string& value, StorageState& storage);
Result<std::vector<ContextMapping>> get_mappings(StorageState& storage);
// Inserts the mapping, or updates the row with the same pattern and pattern type. A saved or
// deleted mapping takes effect at the next detection.
Result<void> save_mapping(const ContextMapping& mapping, StorageState& storage,
                          MappingRules& mappings);
Result<void> delete_mapping(std::int64_t id, StorageState& storage, MappingRules& mappings);
Result<void> log_usage(const UsageLog& log, StorageState& storage);
// Seconds per context over the rows of the last `days` days, largest first.
Result<std::vector<UsageTotal>> get_usage_stats(std::int64_t days, StorageState& storage);

// Brings the autostart entry in line with the stored `auto_start` preference.
Result<void> sync_autostart_entry(StorageState& storage);

// now − days × 86400, held at the 64-bit limits when that leaves the range.
std::int64_t usage_cutoff(std::int64_t now, std::int64_t days);

}  // namespace velmoria
