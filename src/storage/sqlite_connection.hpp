#pragma once

#include <string>
#include <utility>

// SQLite's connection handle; only the storage's own sources include sqlite3.h.
struct sqlite3;

namespace velmoria {

// Sole owner of an SQLite connection; closes it on destruction.
class SqliteConnection {
 public:
  SqliteConnection() = default;
  explicit SqliteConnection(sqlite3* db) : db_(db) {}
  ~SqliteConnection();
  SqliteConnection(SqliteConnection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  SqliteConnection& operator=(SqliteConnection&& other) noexcept {
    if (this != &other) {
      reset();
      db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
  }
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  sqlite3* get() const { return db_; }
  explicit operator bool() const { return db_ != nullptr; }
  void reset();

  // SQLite's message for the connection's last failed call.
  std::string error_message() const;

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace velmoria
