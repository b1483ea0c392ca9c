/*
 * Runs the page's storage requests, each under the connection's lock, and carries out what must
 * follow a write. Changed mappings drop the rules held in MappingRules, and a changed auto_start
 * updates the autostart entry. Follow-up steps run after the lock is released and only when the
 * write succeeded.
 */
#include "commands/storage_commands.hpp"

#include <limits>

#include "commands/mapping_rules.hpp"
#include "core/clock.hpp"
#include "desktop/autostart_entry.hpp"
#include "storage/mapping_store.hpp"
#include "storage/prefs.hpp"
#include "storage/storage_state.hpp"
#include "storage/usage_log_store.hpp"

namespace velmoria {

Result<UserPrefs> get_prefs(StorageState& storage) {
  return storage.conn.with_lock([](SqliteConnection& conn) { return load_prefs(conn); });
}

Result<void> save_pref(const std::string& key, const std::string& value, StorageState& storage) {
  auto saved =
      storage.conn.with_lock([&](SqliteConnection& conn) { return set_pref(conn, key, value); });
  // By now the connection is free again, which the next step needs because it reads the
  // preferences through the same lock. If that step fails, the preference stays stored.
  if (!saved || key != "auto_start") return saved;
  return sync_autostart_entry(storage);
}

Result<void> sync_autostart_entry(StorageState& storage) {
  return apply_autostart(TRY(get_prefs(storage)).auto_start);
}

Result<std::vector<ContextMapping>> get_mappings(StorageState& storage) {
  return storage.conn.with_lock([](SqliteConnection& conn) { return load_mappings(conn); });
}

Result<void> save_mapping(const ContextMapping& mapping, StorageState& storage,
                          MappingRules& mappings) {
  auto saved =
      storage.conn.with_lock([&](SqliteConnection& conn) { return upsert_mapping(conn, mapping); });
  // Dropped after the write, since a detection in between could otherwise load the old rows again;
  // a failed write leaves the rules as they are.
  if (saved) forget_mapping_rules(mappings);
  return saved;
}

Result<void> delete_mapping(std::int64_t id, StorageState& storage, MappingRules& mappings) {
  auto deleted =
      storage.conn.with_lock([&](SqliteConnection& conn) { return remove_mapping(conn, id); });
  if (deleted) forget_mapping_rules(mappings);
  return deleted;
}

Result<void> log_usage(const UsageLog& log, StorageState& storage) {
  return storage.conn.with_lock(
      [&](SqliteConnection& conn) { return insert_usage_log(conn, log); });
}

std::int64_t usage_cutoff(std::int64_t now, std::int64_t days) {
  std::int64_t span = 0;
  std::int64_t cutoff = 0;
  // For now 1000000 and 7 days the span is 604800 and the cutoff 395200. On overflow a positive
  // day count gets the earliest time and a negative one the latest.
  if (__builtin_mul_overflow(days, std::int64_t{86400}, &span) ||
      __builtin_sub_overflow(now, span, &cutoff)) {
    return days > 0 ? std::numeric_limits<std::int64_t>::min()
                    : std::numeric_limits<std::int64_t>::max();
  }
  return cutoff;
}

Result<std::vector<UsageTotal>> get_usage_stats(std::int64_t days, StorageState& storage) {
  const std::int64_t cutoff = usage_cutoff(unix_seconds_now(), days);
  return storage.conn.with_lock(
      [&](SqliteConnection& conn) { return load_usage_totals(conn, cutoff); });
}

}  // namespace velmoria
