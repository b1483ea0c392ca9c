/*
 * Tests insert_usage_log by reading the table back as text, and by dropping the table to see which
 * error comes out.
 */
#include "storage/usage_log_store.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "storage_fixture.hpp"

namespace velmoria {
namespace {

using UsageLogs = StorageTest;

TEST_F(UsageLogs, RowsAreNumberedByTheTable) {
  const std::int64_t big = std::numeric_limits<std::int64_t>::max();
  with_conn([&](SqliteConnection& conn) {
    // Both records carry the id 999 but are stored as 1 and 2, so the caller's id is not used. The
    // largest 64-bit timestamp must come back exact and still typed as an integer.
    ASSERT_TRUE(insert_usage_log(conn, UsageLog{999, "DiscomfortStop", "Alpha", "", 0, big}));
    ASSERT_TRUE(insert_usage_log(conn, UsageLog{999, "NotAContext", "Beta", "code", -5, 10}));
  });
  EXPECT_EQ(rows("SELECT id, context_type, beat_type, app_name, duration_secs, timestamp, "
                 "typeof(timestamp) FROM usage_logs ORDER BY id"),
            (std::vector<std::vector<std::string>>{
                {"1", "DiscomfortStop", "Alpha", "", "0", std::to_string(big), "integer"},
                {"2", "NotAContext", "Beta", "code", "-5", "10", "integer"}}));
}

TEST_F(UsageLogs, DatabaseErrorTextIsPassedOn) {
  run("DROP TABLE usage_logs");
  // The result is carried out of the callback so that a fatal assertion on it ends the test
  // itself.
  const auto stored = with_conn([](SqliteConnection& conn) {
    return insert_usage_log(conn, UsageLog{std::nullopt, "Coding", "Beta", "code", 1, 2});
  });
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error(), "no such table: usage_logs");
}

}  // namespace
}  // namespace velmoria
