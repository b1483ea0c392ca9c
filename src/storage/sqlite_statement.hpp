#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/result.hpp"
#include "storage/sqlite_connection.hpp"

struct sqlite3_stmt;

namespace velmoria {

// One parameter value: text, 64-bit integer, real or null.
using SqlValue = std::variant<std::string_view, std::int64_t, double, std::nullptr_t>;

// A prepared statement, finalized on destruction. Failures carry SQLite's message for the
// connection, or the access layer's own wording.
class SqliteStatement {
 public:
  static Result<SqliteStatement> prepare(SqliteConnection& conn, std::string_view sql);

  ~SqliteStatement();
  SqliteStatement(SqliteStatement&& other) noexcept
      : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  int parameter_count() const;
  // Binds ?index (from 1).
  Result<void> bind(int index, const SqlValue& value);
  // Binds ?1, ?2, ... in order; their number must equal the statement's parameter count.
  Result<void> bind_all(std::initializer_list<SqlValue> values);

  // True when a row is ready to be read, false when the statement has finished.
  Result<bool> step();

  // Column readers for the current row; a value of another storage class is an error.
  Result<std::string> column_text(int index) const;
  Result<std::int64_t> column_int64(int index) const;
  // Integers within the signed 32-bit range.
  Result<std::int32_t> column_int32(int index) const;
  // Reals, and integers converted.
  Result<double> column_double(int index) const;
  // Reals narrowed and integers converted, each straight to the nearest float.
  Result<float> column_float32(int index) const;
  // Integers within the signed 32-bit range, nonzero being true.
  Result<bool> column_bool(int index) const;

  sqlite3_stmt* get() const { return stmt_; }

 private:
  SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  std::string db_error() const;
  std::string column_type_error(int index) const;

  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

// Prepares afresh, binds the values, steps once and finalizes; a statement that yields a row
// is an error.
Result<void> execute(SqliteConnection& conn, std::string_view sql,
                     std::initializer_list<SqlValue> values);

// Runs every statement of the text in turn, stepping each once; the first failure ends it.
Result<void> execute_batch(SqliteConnection& conn, std::string_view sql);

}  // namespace velmoria
