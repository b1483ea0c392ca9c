/*
 * Wraps SQLite's prepared statements: prepare compiles the text, bind_all supplies the values,
 * step advances, and the column readers convert the current row. SQLite's error codes become
 * failures carrying its message. The readers check the storage class before fetching, because
 * SQLite would otherwise convert silently. execute runs one statement that must return no rows,
 * and execute_batch runs a whole script.
 */
#include "storage/sqlite_statement.hpp"

#include <sqlite3.h>

#include <cctype>
#include <limits>
#include <memory>

namespace velmoria {
namespace {

std::string_view storage_class_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "Integer";
    case SQLITE_FLOAT:
      return "Real";
    case SQLITE_TEXT:
      return "Text";
    case SQLITE_BLOB:
      return "Blob";
    default:
      return "Null";
  }
}

// True for empty text too. The cast matters because isspace is undefined for negative char values,
// which UTF-8 bytes can give.
bool only_blanks(std::string_view text) {
  for (const char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

// Compiles only the first statement in the text. The result keeps the raw connection handle for
// error messages, so the connection must stay open as long as the statement is used.
Result<SqliteStatement> SqliteStatement::prepare(SqliteConnection& conn, std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  const int rc =
      sqlite3_prepare_v2(conn.get(), sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return failure(conn.error_message());
  }
  // Empty text or a lone comment compiles without error but yields no statement.
  if (stmt == nullptr) return failure("The SQL text holds no statement");
  return SqliteStatement(conn.get(), stmt);
}

SqliteStatement::~SqliteStatement() {
  sqlite3_finalize(stmt_);
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    // Releases the statement held so far; finalizing null, as in a moved-from object, does
    // nothing.
    sqlite3_finalize(stmt_);
    db_ = other.db_;
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

std::string SqliteStatement::db_error() const {
  return sqlite3_errmsg(db_);
}

int SqliteStatement::parameter_count() const {
  return sqlite3_bind_parameter_count(stmt_);
}

// Indexes start at 1. SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive
// this call.
Result<void> SqliteStatement::bind(int index, const SqlValue& value) {
  int rc = SQLITE_OK;
  if (const auto* text = std::get_if<std::string_view>(&value)) {
    rc = sqlite3_bind_text64(stmt_, index, text->data(), text->size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8);
  } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    rc = sqlite3_bind_int64(stmt_, index, *integer);
  } else if (const auto* real = std::get_if<double>(&value)) {
    rc = sqlite3_bind_double(stmt_, index, *real);
  } else {
    rc = sqlite3_bind_null(stmt_, index);
  }
  if (rc != SQLITE_OK) return failure(db_error());
  return {};
}

Result<void> SqliteStatement::bind_all(std::initializer_list<SqlValue> values) {
  // SQLite reports the highest parameter number, so the mapping upsert needs 6 although ?3 to ?6
  // occur twice. The check matters because SQLite treats unbound parameters as NULL without an
  // error.
  const int needed = parameter_count();
  if (static_cast<int>(values.size()) != needed) {
    return failure("Wrong number of parameters passed to query. Got " +
                   std::to_string(values.size()) + ", needed " + std::to_string(needed));
  }
  int index = 1;
  for (const SqlValue& value : values) {
    TRY(bind(index++, value));
  }
  return {};
}

// True means a row is ready to read, false that the statement has finished.
Result<bool> SqliteStatement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return failure(db_error());
}

// For a NULL frequency in load_mappings this gives "Invalid column type Null at index: 5, name:
// beat_frequency".
std::string SqliteStatement::column_type_error(int index) const {
  const char* name = sqlite3_column_name(stmt_, index);
  return "Invalid column type " +
         std::string(storage_class_name(sqlite3_column_type(stmt_, index))) +
         " at index: " + std::to_string(index) + ", name: " + (name != nullptr ? name : "");
}

Result<std::string> SqliteStatement::column_text(int index) const {
  if (sqlite3_column_type(stmt_, index) != SQLITE_TEXT) return failure(column_type_error(index));
  const unsigned char* text = sqlite3_column_text(stmt_, index);
  // Asked after the text is fetched, so it is the size of that UTF-8 form. Using it instead of a
  // terminator keeps embedded zero bytes.
  const int size = sqlite3_column_bytes(stmt_, index);
  if (text == nullptr) return failure(db_error());  // out of memory
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

Result<std::int64_t> SqliteStatement::column_int64(int index) const {
  if (sqlite3_column_type(stmt_, index) != SQLITE_INTEGER) {
    return failure(column_type_error(index));
  }
  return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, index));
}

// Integers are accepted too, but above 2^53 they may be rounded.
Result<double> SqliteStatement::column_double(int index) const {
  const int type = sqlite3_column_type(stmt_, index);
  if (type == SQLITE_FLOAT) return sqlite3_column_double(stmt_, index);
  if (type == SQLITE_INTEGER) return static_cast<double>(sqlite3_column_int64(stmt_, index));
  return failure(column_type_error(index));
}

Result<std::int32_t> SqliteStatement::column_int32(int index) const {
  const std::int64_t value = TRY(column_int64(index));
  // Reports values such as 2147483648 rather than letting the cast wrap them.
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return failure("Integer " + std::to_string(value) + " out of range at index " +
                   std::to_string(index));
  }
  return static_cast<std::int32_t>(value);
}

Result<float> SqliteStatement::column_float32(int index) const {
  const int type = sqlite3_column_type(stmt_, index);
  if (type == SQLITE_FLOAT) return static_cast<float>(sqlite3_column_double(stmt_, index));
  // Converts straight to float, so the integer is rounded once and not first to double.
  if (type == SQLITE_INTEGER) return static_cast<float>(sqlite3_column_int64(stmt_, index));
  return failure(column_type_error(index));
}

// Nonzero is true, so 5 counts as true, but an integer beyond 32 bits is a failure.
Result<bool> SqliteStatement::column_bool(int index) const {
  return TRY(column_int32(index)) != 0;
}

Result<void> execute(SqliteConnection& conn, std::string_view sql,
                     std::initializer_list<SqlValue> values) {
  SqliteStatement statement = TRY(SqliteStatement::prepare(conn, sql));
  TRY(statement.bind_all(values));
  // The first step has already run when a row is reported, so this failure does not mean that
  // nothing was executed.
  if (TRY(statement.step()))
    return failure("Execute returned results - did you mean to call query?");
  sqlite3_reset(statement.get());
  return {};
}

// Each pass compiles one statement, steps it once and cuts it off the text. A failure stops the
// batch but does not undo earlier statements, as no transaction is opened here.
Result<void> execute_batch(SqliteConnection& conn, std::string_view sql) {
  using StatementOwner = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;
  while (!only_blanks(sql)) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v2(conn.get(), sql.data(), static_cast<int>(sql.size()), &raw, &tail);
    // Finalizes at the end of each pass and on the early returns.
    StatementOwner statement(raw, &sqlite3_finalize);
    if (rc != SQLITE_OK) return failure(conn.error_message());
    // Null when the piece held only a comment or a stray semicolon.
    if (statement) {
      const int stepped = sqlite3_step(statement.get());
      if (stepped != SQLITE_DONE && stepped != SQLITE_ROW) return failure(conn.error_message());
    }
    const auto consumed = static_cast<std::size_t>(tail - sql.data());
    // Stops at the end of the text, and also when nothing was consumed, which would otherwise loop
    // forever.
    if (consumed == 0 || consumed >= sql.size()) break;
    sql.remove_prefix(consumed);
  }
  return {};
}

}  // namespace velmoria
