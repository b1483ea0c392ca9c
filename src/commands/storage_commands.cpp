#include "commands/storage_commands.hpp"

#include "commands/autostart_entry.hpp"
#include "commands/mapping_rules.hpp"
#include "core/clock.hpp"
#include "storage/prefs.hpp"
#include "storage/sqlite_statement.hpp"
#include "storage/storage_state.hpp"
#include "storage/usage_log_store.hpp"

namespace velmoria {
namespace {

constexpr std::string_view SELECT_MAPPINGS =
    "SELECT id, pattern, pattern_type, context_type, beat_type, beat_frequency, enabled\n"
    "                 FROM context_mappings ORDER BY pattern_type, pattern";

constexpr std::string_view UPSERT_MAPPING =
    "INSERT INTO context_mappings (pattern, pattern_type, context_type, beat_type, "
    "beat_frequency, enabled)\n"
    "                 VALUES (?1, ?2, ?3, ?4, ?5, ?6)\n"
    "                 ON CONFLICT(pattern, pattern_type) DO UPDATE SET\n"
    "                 context_type = ?3, beat_type = ?4, beat_frequency = ?5, enabled = ?6";

constexpr std::string_view DELETE_MAPPING = "DELETE FROM context_mappings WHERE id = ?1";

constexpr std::string_view SELECT_USAGE_TOTALS =
    "SELECT context_type, SUM(duration_secs) as total\n"
    "                 FROM usage_logs\n"
    "                 WHERE timestamp > ?1\n"
    "                 GROUP BY context_type\n"
    "                 ORDER BY total DESC";

Result<ContextMapping> read_mapping_row(const SqliteStatement& row) {
  ContextMapping mapping;
  auto id = row.column_int64(0);
  if (!id) return failure(id.error());
  mapping.id = *id;
  std::string* texts[] = {&mapping.pattern, &mapping.pattern_type, &mapping.context_type,
                          &mapping.beat_type};
  for (int column = 1; column <= 4; ++column) {
    auto text = row.column_text(column);
    if (!text) return failure(text.error());
    *texts[column - 1] = std::move(*text);
  }
  auto frequency = row.column_float32(5);
  if (!frequency) return failure(frequency.error());
  mapping.beat_frequency = *frequency;
  auto enabled = row.column_bool(6);
  if (!enabled) return failure(enabled.error());
  mapping.enabled = *enabled;
  return mapping;
}

}  // namespace

Result<UserPrefs> get_prefs(StorageState& storage) {
  return storage.conn.with_lock([](SqliteConnection& conn) { return load_prefs(conn); });
}

Result<void> save_pref(const std::string& key, const std::string& value, StorageState& storage) {
  auto saved =
      storage.conn.with_lock([&](SqliteConnection& conn) { return set_pref(conn, key, value); });
  if (!saved || key != "auto_start") return saved;
  return sync_autostart_entry(storage);
}

Result<std::vector<ContextMapping>> get_mappings(StorageState& storage) {
  return storage.conn.with_lock([](SqliteConnection& conn) -> Result<std::vector<ContextMapping>> {
    auto statement = SqliteStatement::prepare(conn, SELECT_MAPPINGS);
    if (!statement) return failure(statement.error());
    std::vector<ContextMapping> mappings;
    for (;;) {
      auto has_row = statement->step();
      if (!has_row) return failure(has_row.error());
      if (!*has_row) return mappings;
      auto mapping = read_mapping_row(*statement);
      if (!mapping) return failure(mapping.error());
      mappings.push_back(std::move(*mapping));
    }
  });
}

Result<void> save_mapping(const ContextMapping& mapping, StorageState& storage,
                          MappingRules& mappings) {
  auto saved = storage.conn.with_lock([&](SqliteConnection& conn) {
    return execute(
        conn, UPSERT_MAPPING,
        {mapping.pattern, mapping.pattern_type, mapping.context_type, mapping.beat_type,
         static_cast<double>(mapping.beat_frequency), std::int64_t{mapping.enabled ? 1 : 0}});
  });
  if (saved) forget_mapping_rules(mappings);
  return saved;
}

Result<void> delete_mapping(std::int64_t id, StorageState& storage, MappingRules& mappings) {
  auto deleted = storage.conn.with_lock(
      [&](SqliteConnection& conn) { return execute(conn, DELETE_MAPPING, {id}); });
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
  if (__builtin_mul_overflow(days, std::int64_t{86400}, &span) ||
      __builtin_sub_overflow(now, span, &cutoff)) {
    return days > 0 ? std::numeric_limits<std::int64_t>::min()
                    : std::numeric_limits<std::int64_t>::max();
  }
  return cutoff;
}

Result<std::vector<UsageTotal>> get_usage_stats(std::int64_t days, StorageState& storage) {
  const std::int64_t cutoff = usage_cutoff(unix_seconds_now(), days);
  return storage.conn.with_lock([&](SqliteConnection& conn) -> Result<std::vector<UsageTotal>> {
    auto statement = SqliteStatement::prepare(conn, SELECT_USAGE_TOTALS);
    if (!statement) return failure(statement.error());
    if (auto bound = statement->bind_all({cutoff}); !bound) return failure(bound.error());
    std::vector<UsageTotal> totals;
    for (;;) {
      auto has_row = statement->step();
      if (!has_row) return failure(has_row.error());
      if (!*has_row) return totals;
      auto context = statement->column_text(0);
      if (!context) return failure(context.error());
      auto total = statement->column_int64(1);
      if (!total) return failure(total.error());
      totals.push_back({std::move(*context), *total});
    }
  });
}

}  // namespace velmoria
