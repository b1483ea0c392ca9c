#pragma once

#include "core/result.hpp"
#include "storage/sqlite_connection.hpp"

namespace velmoria {

// Switches the database to a write-ahead log synced at every commit: a commit then costs one
// sync instead of the rollback journal's four, and stays durable. Fails with the database's
// error, or with the mode SQLite kept, when the log cannot be used (a read-only file or
// directory); the connection then goes on in the file's own mode.
Result<void> use_write_ahead_log(SqliteConnection& conn);

}  // namespace velmoria
