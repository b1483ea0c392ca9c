#pragma once

#include <cstdint>

#include "core/result.hpp"
#include "storage/sqlite_connection.hpp"

namespace velmoria {

// The most a log file left beside the database holds once its pages are in the database file.
inline constexpr std::int64_t LOG_SIZE_LIMIT_BYTES = std::int64_t{1024} * 1024;
// The log's pages (SQLite's default 4 KiB, each with its frame header) that fill about that much;
// a log that reaches them is folded at once, even while the writes go on.
inline constexpr int LOG_FOLD_PAGES = 250;

// Switches the database to a write-ahead log synced at every commit: a commit then costs one
// sync instead of the rollback journal's four, and stays durable. The log file is kept when the
// connection closes and cut back to LOG_SIZE_LIMIT_BYTES whenever it starts over. Fails with the
// database's error, or with the mode SQLite kept, when the log cannot be used (a read-only file or
// directory); the connection then goes on in the file's own mode.
Result<void> use_write_ahead_log(SqliteConnection& conn);

enum class FoldMode {
  // Copies every page that no other connection still reads, waiting for nothing.
  WithoutWaiting,
  // Waits up to the busy timeout for other connections, then empties the log file as well.
  Truncating,
};

// Copies the log's committed pages into the database file and syncs it, so that the file on its
// own holds every commit. Succeeds with nothing to do where the database keeps no log or cannot
// be written. Fails with the database's error (another connection holding its lock past the wait,
// for one), or with "another connection still reads pages of the write-ahead log" when only part
// of the log could be copied; the log then still holds everything.
Result<void> fold_write_ahead_log(SqliteConnection& conn, FoldMode mode);

}  // namespace velmoria
