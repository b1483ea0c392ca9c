#include "storage/write_ahead_log.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "storage/sqlite_statement.hpp"

namespace velmoria {
namespace {

using Clock = std::chrono::steady_clock;

// A checkpoint that waits asks for each lock in turn, and the busy timeout would apply to each
// of them: this one waits until one shared deadline, however many locks it is asked about.
int wait_until_deadline(void* data, int /*attempts*/) {
  const auto deadline = *static_cast<const Clock::time_point*>(data);
  const auto now = Clock::now();
  if (now >= deadline) return 0;
  std::this_thread::sleep_for(
      std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(10)));
  return 1;
}

}  // namespace

Result<void> use_write_ahead_log(SqliteConnection& conn) {
  SqliteStatement statement = TRY(SqliteStatement::prepare(conn, "PRAGMA journal_mode = WAL"));
  TRY(statement.step());
  const std::string mode = TRY(statement.column_text(0));
  if (mode != "wal") return failure("SQLite kept the journal mode " + mode);
  // The log and its index are kept when the connection closes: a database in this mode can be
  // read later only where both files exist or can be created, which a read-only directory
  // allows only if they are already there.
  int keep = 1;
  sqlite3_file_control(conn.get(), "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
  return execute_batch(conn, "PRAGMA synchronous = FULL; PRAGMA journal_size_limit = " +
                                 std::to_string(LOG_SIZE_LIMIT_BYTES) +
                                 "; PRAGMA wal_autocheckpoint = " + std::to_string(LOG_FOLD_PAGES));
}

Result<void> fold_write_ahead_log(SqliteConnection& conn, FoldMode mode) {
  if (!conn) return failure(conn.error_message());
  // A read-only connection has written nothing to fold and could not copy the pages anyway.
  if (sqlite3_db_readonly(conn.get(), "main") == 1) return {};
  int log_pages = 0;
  int copied_pages = 0;
  int result = SQLITE_OK;
  if (mode == FoldMode::WithoutWaiting) {
    result = sqlite3_wal_checkpoint_v2(conn.get(), "main", SQLITE_CHECKPOINT_PASSIVE, &log_pages,
                                       &copied_pages);
  } else {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(BUSY_TIMEOUT_MS);
    sqlite3_busy_handler(conn.get(), wait_until_deadline, &deadline);
    result = sqlite3_wal_checkpoint_v2(conn.get(), "main", SQLITE_CHECKPOINT_TRUNCATE, &log_pages,
                                       &copied_pages);
    sqlite3_busy_timeout(conn.get(), BUSY_TIMEOUT_MS);
  }
  if (result != SQLITE_OK) return failure(conn.error_message());
  // Both are -1 for a database that keeps no log.
  if (copied_pages < log_pages) {
    return failure("another connection still reads pages of the write-ahead log");
  }
  return {};
}

}  // namespace velmoria
