#pragma once

#include "core/result.hpp"
#include "core/types.hpp"
#include "storage/sqlite_connection.hpp"

namespace velmoria {

// Stores one usage row; the table numbers it, the record's id is not used. Takes the already
// locked connection.
Result<void> insert_usage_log(SqliteConnection& conn, const UsageLog& log);

}  // namespace velmoria
