#pragma once

#include <filesystem>
#include <memory>

#include "core/cell.hpp"
#include "core/result.hpp"
#include "storage/sqlite_connection.hpp"

namespace velmoria {

// The one database connection of the run. Every user locks `conn` for the whole of its work.
struct StorageState {
  explicit StorageState(SqliteConnection connection) : conn(std::move(connection)) {}
  Cell<SqliteConnection> conn;
};

inline constexpr const char* DATABASE_FILE_NAME = "velmoria.db";

// Opens velmoria.db in the data directory, applies the schema and, where the file and directory
// allow it, switches the database to a write-ahead log (else one warning line, and the file keeps
// its journal mode).
// Errors: "Failed to open database: {}" or "Migration failed: {}".
Result<std::unique_ptr<StorageState>> open_storage(const std::filesystem::path& data_directory);

// At the end of the run: folds the write-ahead log into velmoria.db, empties the log file and
// closes the connection, after which every storage call fails. Waits at most the busy timeout for
// another process that holds the database, and closes all the same; the failure it returns then
// says why the log still holds the latest changes. A second call does nothing.
Result<void> close_storage(StorageState& storage);

}  // namespace velmoria
