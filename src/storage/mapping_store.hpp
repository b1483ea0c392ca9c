#pragma once

#include <cstdint>
#include <vector>

#include "core/result.hpp"
#include "core/types.hpp"
#include "storage/sqlite_connection.hpp"

namespace velmoria {

// Every row of context_mappings, ordered by pattern type, then pattern. Takes the already locked
// connection, as do the two below.
Result<std::vector<ContextMapping>> load_mappings(SqliteConnection& conn);

// Inserts the mapping, or updates the row with the same pattern and pattern type (which keeps its
// id). The record's id is not used.
Result<void> upsert_mapping(SqliteConnection& conn, const ContextMapping& mapping);

// Deletes the row with this id; no such row is no failure.
Result<void> remove_mapping(SqliteConnection& conn, std::int64_t id);

}  // namespace velmoria
