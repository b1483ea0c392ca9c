#include "storage/usage_log_store.hpp"

#include "storage/sqlite_statement.hpp"

namespace velmoria {

Result<void> insert_usage_log(SqliteConnection& conn, const UsageLog& log) {
  return execute(conn,
                 "INSERT INTO usage_logs (context_type, beat_type, app_name, duration_secs, "
                 "timestamp)\n"
                 "                 VALUES (?1, ?2, ?3, ?4, ?5)",
                 {std::string_view(log.context_type), std::string_view(log.beat_type),
                  std::string_view(log.app_name), log.duration_secs, log.timestamp});
}

}  // namespace velmoria
