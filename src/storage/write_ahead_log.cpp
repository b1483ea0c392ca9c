#include "storage/write_ahead_log.hpp"

#include <sqlite3.h>

#include <string>

#include "storage/sqlite_statement.hpp"

namespace velmoria {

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
  return execute_batch(conn, "PRAGMA synchronous = FULL");
}

}  // namespace velmoria
