#include "storage/usage_log_store.hpp"

#include <string_view>
#include <utility>

#include "storage/sqlite_statement.hpp"

namespace velmoria {
namespace {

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
}

}  // namespace velmoria
