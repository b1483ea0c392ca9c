/*
 * Closes the owned handle and nulls it, so a second reset does nothing; statements must be
 * finalized first, or sqlite3_close refuses.
 */
#include "storage/sqlite_connection.hpp"

#include <sqlite3.h>

namespace velmoria {

SqliteConnection::~SqliteConnection() {
  reset();
}

void SqliteConnection::reset() {
  if (db_ != nullptr) sqlite3_close(db_);
  db_ = nullptr;
}

std::string SqliteConnection::error_message() const {
  return sqlite3_errmsg(db_);
}

}  // namespace velmoria
