#include "storage/sqlite_connection.hpp"

#include <sqlite3.h>

#include "storage/write_ahead_log.hpp"

namespace velmoria {
namespace {

// SQLite calls it after each commit to the log, with the number of pages the log holds.
int after_log_commit(void* data, sqlite3* db, const char* database, int pages) {
  try {
    (*static_cast<std::function<void()>*>(data))();
  } catch (...) {
    // A listener that fails has only missed one commit; the commit itself stands.
  }
  // As SQLite's own automatic checkpoint does, but at a size that keeps the log near its limit.
  if (pages >= LOG_FOLD_PAGES) {
    sqlite3_wal_checkpoint_v2(db, database, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
  return SQLITE_OK;
}

}  // namespace

SqliteConnection::~SqliteConnection() {
  reset();
}

void SqliteConnection::reset() {
  if (db_ != nullptr) sqlite3_close(db_);
  db_ = nullptr;
  commit_listener_.reset();
}

std::string SqliteConnection::error_message() const {
  if (db_ == nullptr) return "the database connection is closed";
  return sqlite3_errmsg(db_);
}

void SqliteConnection::on_log_commit(std::function<void()> listener) {
  if (db_ == nullptr) return;
  auto owned = std::make_unique<std::function<void()>>(std::move(listener));
  sqlite3_wal_hook(db_, after_log_commit, owned.get());
  commit_listener_ = std::move(owned);
}

}  // namespace velmoria
