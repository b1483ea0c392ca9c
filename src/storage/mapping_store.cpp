/*
 * Loads, upserts and deletes the rows of context_mappings on a connection supplied by the caller.
 * Reading steps through a prepared SELECT and converts each row by column position, while the two
 * writes go through execute().
 */
#include "storage/mapping_store.hpp"

#include <string_view>
#include <utility>

#include "storage/sqlite_statement.hpp"

namespace velmoria {
namespace {

// The column order is a contract with read_mapping_row, which reads by index 0 to 6.
constexpr std::string_view SELECT_MAPPINGS =
    "SELECT id, pattern, pattern_type, context_type, beat_type, beat_frequency, enabled\n"
    "                 FROM context_mappings ORDER BY pattern_type, pattern";

// The conflict target needs the table's UNIQUE(pattern, pattern_type). Reused numbers such as ?3
// share one value, so six values are bound.
constexpr std::string_view UPSERT_MAPPING =
    "INSERT INTO context_mappings (pattern, pattern_type, context_type, beat_type, "
    "beat_frequency, enabled)\n"
    "                 VALUES (?1, ?2, ?3, ?4, ?5, ?6)\n"
    "                 ON CONFLICT(pattern, pattern_type) DO UPDATE SET\n"
    "                 context_type = ?3, beat_type = ?4, beat_frequency = ?5, enabled = ?6";

constexpr std::string_view DELETE_MAPPING = "DELETE FROM context_mappings WHERE id = ?1";

Result<ContextMapping> read_mapping_row(const SqliteStatement& row) {
  ContextMapping mapping;
  mapping.id = TRY(row.column_int64(0));
  std::string* texts[] = {&mapping.pattern, &mapping.pattern_type, &mapping.context_type,
                          &mapping.beat_type};
  // Column 1 fills texts[0], the pattern, and column 4 fills texts[3], the beat type.
  for (int column = 1; column <= 4; ++column) *texts[column - 1] = TRY(row.column_text(column));
  mapping.beat_frequency = TRY(row.column_float32(5));
  mapping.enabled = TRY(row.column_bool(6));
  return mapping;
}

}  // namespace

// One unreadable row fails the whole load; no partial list is returned.
Result<std::vector<ContextMapping>> load_mappings(SqliteConnection& conn) {
  SqliteStatement statement = TRY(SqliteStatement::prepare(conn, SELECT_MAPPINGS));
  std::vector<ContextMapping> mappings;
  while (TRY(statement.step())) mappings.push_back(TRY(read_mapping_row(statement)));
  return mappings;
}

Result<void> upsert_mapping(SqliteConnection& conn, const ContextMapping& mapping) {
  // Values follow ?1 to ?6. Widening the float to double is exact, so it reads back unchanged.
  return execute(
      conn, UPSERT_MAPPING,
      {mapping.pattern, mapping.pattern_type, mapping.context_type, mapping.beat_type,
       static_cast<double>(mapping.beat_frequency), std::int64_t{mapping.enabled ? 1 : 0}});
}

Result<void> remove_mapping(SqliteConnection& conn, std::int64_t id) {
  return execute(conn, DELETE_MAPPING, {id});
}

}  // namespace velmoria
