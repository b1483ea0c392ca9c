#pragma once

#include <cstdint>
#include <vector>

#include "core/result.hpp"
#include "core/types.hpp"
#include "storage/sqlite_connection.hpp"
#include "storage/usage_total.hpp"

namespace velmoria {

// Stores one usage row; the table numbers it, the record's id is not used. Takes the already
// locked connection.
Result<void> insert_usage_log(SqliteConnection& conn, const UsageLog& log);

// Seconds per context over the rows stamped after `cutoff`, largest first. Takes the already
// locked connection.
Result<std::vector<UsageTotal>> load_usage_totals(SqliteConnection& conn, std::int64_t cutoff);

}  // namespace velmoria
