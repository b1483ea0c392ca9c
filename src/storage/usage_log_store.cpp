/*
 * Writes usage records into usage_logs and reads them back summed by context. Both paths bind
 * their values as parameters, so a record's texts are never parsed as SQL.
 */
#include "storage/usage_log_store.hpp"

#include <string_view>
#include <utility>

#include "storage/sqlite_statement.hpp"

namespace velmoria {
namespace {

// The comparison is strict: with a cutoff of 100, a row stamped 100 is left out and one stamped
// 101 counts.
constexpr std::string_view SELECT_USAGE_TOTALS =
    "SELECT context_type, SUM(duration_secs) as total\n"
    "                 FROM usage_logs\n"
    "                 WHERE timestamp > ?1\n"
    "                 GROUP BY context_type\n"
    "                 ORDER BY total DESC";

}  // namespace

Result<void> insert_usage_log(SqliteConnection& conn, const UsageLog& log) {
  return execute(conn,
                 "INSERT INTO usage_logs (context_type, beat_type, app_name, duration_secs, "
                 "timestamp)\n"
                 "                 VALUES (?1, ?2, ?3, ?4, ?5)",
                 {std::string_view(log.context_type), std::string_view(log.beat_type),
                  std::string_view(log.app_name), log.duration_secs, log.timestamp});
}

Result<std::vector<UsageTotal>> load_usage_totals(SqliteConnection& conn, std::int64_t cutoff) {
  SqliteStatement statement = TRY(SqliteStatement::prepare(conn, SELECT_USAGE_TOTALS));
  TRY(statement.bind_all({cutoff}));
  std::vector<UsageTotal> totals;
  // A failed step or column read returns its error at once, so the caller never takes a partial
  // list for the full totals.
  while (TRY(statement.step())) {
    std::string context = TRY(statement.column_text(0));
    const std::int64_t total = TRY(statement.column_int64(1));
    totals.push_back({std::move(context), total});
  }
  return totals;
}

}  // namespace velmoria
