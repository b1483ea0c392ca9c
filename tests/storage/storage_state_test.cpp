/*
 * Tests what open_storage leaves on disk and what it reports when it cannot open. The first group
 * uses the fixture's database: it reads SQLite's own catalogue to see how the schema was stored,
 * then writes rows, reopens the same directory and looks for them again. The second group does
 * without the fixture, because it must prepare a directory in which opening fails; the prefix of
 * the error tells a failed open from a failed migration.
 */
#include "storage/storage_state.hpp"

#include <gtest/gtest.h>

#include "storage/prefs.hpp"
#include "storage/schema.hpp"
#include "storage/usage_log_store.hpp"
#include "storage_fixture.hpp"
#include "support/temp_dir.hpp"

namespace velmoria {
namespace {

using testing::TempDir;
using testing::write_file;

using StorageOpen = StorageTest;

TEST_F(StorageOpen, SchemaIsStoredStatementByStatement) {
  // The length and both ends pin the blank margins of the schema text: a newline and twelve spaces
  // make 13 characters.
  EXPECT_EQ(SCHEMA_SQL.size(), 1121u);
  EXPECT_EQ(SCHEMA_SQL.substr(0, 13), "\n            ");
  EXPECT_EQ(SCHEMA_SQL.substr(SCHEMA_SQL.size() - 13), "\n            ");

  // SQLite keeps the inner line breaks and indentation of a CREATE statement, so whitespace counts
  // in the comparisons below. Automatic indexes have a null sql and are filtered out.
  const auto stored = rows(
      "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL "
      "AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(stored[0], (std::vector<std::string>{"table", "user_prefs",
                                                 "CREATE TABLE user_prefs (\n"
                                                 "                key TEXT PRIMARY KEY,\n"
                                                 "                value TEXT NOT NULL\n"
                                                 "            )"}));
  EXPECT_EQ(stored[1][1], "context_mappings");
  EXPECT_NE(stored[1][2].find("                UNIQUE(pattern, pattern_type)\n            )"),
            std::string::npos);
  EXPECT_EQ(stored[2][1], "usage_logs");
  EXPECT_NE(stored[2][2].find("timestamp INTEGER NOT NULL DEFAULT (unixepoch())\n            )"),
            std::string::npos);
  EXPECT_EQ(stored[3], (std::vector<std::string>{
                           "index", "idx_usage_timestamp",
                           "CREATE INDEX idx_usage_timestamp ON usage_logs(timestamp)"}));
  EXPECT_EQ(rows("PRAGMA table_info(context_mappings)").size(), 8u);
}

TEST_F(StorageOpen, ReopeningKeepsEveryRow) {
  with_conn([](SqliteConnection& conn) {
    ASSERT_TRUE(set_pref(conn, "volume", "0.1"));
    ASSERT_TRUE(insert_usage_log(conn, UsageLog{std::nullopt, "Coding", "Beta", "code", 30, 5}));
  });
  // pattern_type and enabled are left out, so reading "app" and "1" later also checks the column
  // defaults.
  run("INSERT INTO context_mappings (pattern, context_type, beat_type, beat_frequency) "
      "VALUES ('vim', 'Coding', 'Beta', 15.0)");
  // This open meets tables that already exist, and must neither fail on them nor empty them.
  reopen();
  EXPECT_EQ(rows("SELECT value FROM user_prefs"), (std::vector<std::vector<std::string>>{{"0.1"}}));
  EXPECT_EQ(rows("SELECT COUNT(*) FROM usage_logs")[0][0], "1");
  EXPECT_EQ(rows("SELECT pattern, pattern_type, enabled FROM context_mappings"),
            (std::vector<std::vector<std::string>>{{"vim", "app", "1"}}));
}

TEST(StorageOpenFailure, DirectoryThatCannotHoldTheFile) {
  TempDir dir;
  // A regular file stands where a parent directory is needed, so the path cannot be created
  // whatever the user's permissions.
  write_file(dir.path() / "file", "x");
  const auto data_dir = dir.path() / "file" / "data";
  auto opened = open_storage(data_dir);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "Failed to open database: unable to open database file: " +
                                (data_dir / "velmoria.db").string());
}

TEST(StorageOpenFailure, FileThatIsNotADatabase) {
  TempDir dir;
  // SQLite reads a file's header only when a statement first needs it, so the bad content shows up
  // in the migration and not in the open.
  write_file(dir.path() / "velmoria.db", std::string(4096, 'n'));
  auto opened = open_storage(dir.path());
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "Migration failed: file is not a database");
}

}  // namespace
}  // namespace velmoria
