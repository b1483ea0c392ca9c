#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

// SQLite's connection handle; only the storage's own sources include sqlite3.h.
struct sqlite3;

namespace velmoria {

// How long a call waits for another connection's lock before it fails with "database is locked".
inline constexpr int BUSY_TIMEOUT_MS = 5000;

// Sole owner of an SQLite connection; closes it on destruction.
class SqliteConnection {
 public:
  SqliteConnection() = default;
  explicit SqliteConnection(sqlite3* db) : db_(db) {}
  ~SqliteConnection();
  SqliteConnection(SqliteConnection&& other) noexcept
      : db_(std::exchange(other.db_, nullptr)),
        commit_listener_(std::move(other.commit_listener_)) {}
  SqliteConnection& operator=(SqliteConnection&& other) noexcept {
    if (this != &other) {
      reset();
      db_ = std::exchange(other.db_, nullptr);
      commit_listener_ = std::move(other.commit_listener_);
    }
    return *this;
  }
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  sqlite3* get() const { return db_; }
  explicit operator bool() const { return db_ != nullptr; }
  // Closes the connection, then lets go of its commit listener.
  void reset();

  // SQLite's message for the connection's last failed call.
  std::string error_message() const;

  // Calls `listener` after every commit that reaches the write-ahead log, on the committing
  // thread while the connection is still in use, so it must not use the connection. This takes
  // over SQLite's automatic checkpoint, which the connection then makes itself whenever the log
  // holds LOG_FOLD_PAGES pages. The listener lives as long as the connection.
  void on_log_commit(std::function<void()> listener);

 private:
  sqlite3* db_ = nullptr;
  // On the heap, so the address SQLite holds stays put when the connection moves.
  std::unique_ptr<std::function<void()>> commit_listener_;
};

}  // namespace velmoria
