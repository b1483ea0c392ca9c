#include "storage/storage_state.hpp"

#include <sqlite3.h>

#include "core/log.hpp"
#include "core/log_targets.hpp"
#include "storage/schema.hpp"
#include "storage/sqlite_statement.hpp"
#include "storage/write_ahead_log.hpp"

namespace velmoria {
namespace {

constexpr int OPEN_FLAGS =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
static_assert(OPEN_FLAGS == 0x8046);

// The connection is used without SQLite's own mutex, so the library must at least be able to
// serialise its global state between threads.
bool sqlite_allows_threads() {
  if (sqlite3_threadsafe() == 0) return false;
  // With mutexes configured away (single-thread mode) no mutex can be allocated.
  sqlite3_mutex* probe = sqlite3_mutex_alloc(SQLITE_MUTEX_FAST);
  if (probe == nullptr) return false;
  sqlite3_mutex_free(probe);
  return true;
}

Result<SqliteConnection> open_connection(const std::filesystem::path& path) {
  if (!sqlite_allows_threads()) {
    return failure("SQLite was compiled or configured for single-threaded use only");
  }
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, OPEN_FLAGS, nullptr);
  SqliteConnection conn(raw);
  if (rc != SQLITE_OK) {
    if (!conn) return failure(path.string());
    std::string message = conn.error_message();
    if ((rc & 0xFF) == SQLITE_CANTOPEN) message += ": " + path.string();
    return failure(std::move(message));
  }
  sqlite3_extended_result_codes(conn.get(), 1);
  if (sqlite3_busy_timeout(conn.get(), BUSY_TIMEOUT_MS) != SQLITE_OK) {
    return failure(conn.error_message());
  }
  return conn;
}

// In one transaction, so that a statement that fails leaves the file as it was. IMMEDIATE takes
// the write lock before the first statement rather than upgrading to it on the way.
Result<void> apply_schema(SqliteConnection& conn) {
  auto applied = execute_batch(conn, "BEGIN IMMEDIATE");
  if (applied) applied = execute_batch(conn, SCHEMA_SQL);
  if (applied) applied = execute_batch(conn, "COMMIT");
  // Some failures end the transaction by themselves; the rollback is for the others.
  if (!applied && sqlite3_get_autocommit(conn.get()) == 0) {
    (void)execute_batch(conn, "ROLLBACK");
  }
  return applied;
}

}  // namespace

Result<std::unique_ptr<StorageState>> open_storage(const std::filesystem::path& data_directory) {
  auto conn = open_connection(data_directory / DATABASE_FILE_NAME);
  if (!conn) return failure("Failed to open database: " + conn.error());
  if (auto applied = apply_schema(*conn); !applied) {
    return failure("Migration failed: " + applied.error());
  }
  // After the schema: the mode cannot change inside a transaction, and switching rewrites the
  // file's header, which a failed start must not do.
  if (auto logged = use_write_ahead_log(*conn); !logged) {
    log_warn(
        APP_LOG_TARGET,
        "[velmoria:startup] Write-ahead log not enabled, keeping the database's journal mode: " +
            logged.error());
  }
  return std::make_unique<StorageState>(std::move(*conn));
}

Result<void> close_storage(StorageState& storage) {
  return storage.conn.with_lock([](SqliteConnection& conn) -> Result<void> {
    if (!conn) return {};
    auto folded = fold_write_ahead_log(conn, FoldMode::Truncating);
    conn.reset();
    return folded;
  });
}

}  // namespace velmoria
