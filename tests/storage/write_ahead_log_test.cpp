#include "storage/write_ahead_log.hpp"

#include <string>

#include <gtest/gtest.h>

#include "storage/prefs.hpp"
#include "storage/usage_log_store.hpp"
#include "storage_fixture.hpp"
#include "support/database_files.hpp"

namespace velmoria {
namespace {

using testing::query_file_alone;
using testing::Rows;

constexpr const char* VOLUME = "SELECT value FROM user_prefs WHERE key = 'volume'";

class WriteAheadLog : public StorageTest {
 protected:
  std::filesystem::path database() const { return dir_.path() / DATABASE_FILE_NAME; }

  void save_volume(const char* value) {
    with_conn([&](SqliteConnection& conn) { ASSERT_TRUE(set_pref(conn, "volume", value)); });
  }

  Result<void> fold(FoldMode mode) {
    return with_conn([&](SqliteConnection& conn) { return fold_write_ahead_log(conn, mode); });
  }
};

TEST_F(WriteAheadLog, AFoldLeavesTheFileWholeOnItsOwnAndClosingEmptiesTheLog) {
  save_volume("0.1");
  // Until it is folded the commit lives in the log only: a copy of the file alone misses it.
  EXPECT_EQ(query_file_alone(database(), VOLUME), Rows{});
  ASSERT_TRUE(fold(FoldMode::WithoutWaiting));
  EXPECT_EQ(query_file_alone(database(), VOLUME), Rows{{"0.1"}});

  save_volume("0.2");
  with_conn([](SqliteConnection& conn) {
    ASSERT_TRUE(insert_usage_log(conn, UsageLog{std::nullopt, "Coding", "Beta", "code", 30, 5}));
  });
  ASSERT_TRUE(close_storage(*state_));
  EXPECT_EQ(testing::log_file_size(database()), 0);
  EXPECT_EQ(query_file_alone(database(), VOLUME), Rows{{"0.2"}});
  EXPECT_EQ(query_file_alone(database(), "SELECT app_name FROM usage_logs"), Rows{{"code"}});

  // Closed for good: every call answers an error instead of reaching a freed connection.
  with_conn([](SqliteConnection& conn) {
    EXPECT_EQ(set_pref(conn, "volume", "0.3").error(), "the database connection is closed");
    EXPECT_EQ(load_prefs(conn).error(), "the database connection is closed");
  });
  EXPECT_TRUE(close_storage(*state_));
}

TEST_F(WriteAheadLog, AnotherProcessReadingAnOlderStateHoldsTheFoldBackUntilItEnds) {
  testing::LockingProcess reader(database(), testing::HOLD_A_READ);
  ASSERT_TRUE(reader.locked());
  save_volume("0.3");
  const auto held = fold(FoldMode::WithoutWaiting);
  ASSERT_FALSE(held);
  EXPECT_EQ(held.error(), "another connection still reads pages of the write-ahead log");
  EXPECT_EQ(query_file_alone(database(), VOLUME), Rows{});
  EXPECT_EQ(rows(VOLUME), Rows{{"0.3"}});

  reader.let_go();
  ASSERT_TRUE(fold(FoldMode::WithoutWaiting));
  EXPECT_EQ(query_file_alone(database(), VOLUME), Rows{{"0.3"}});
}

// Writes that never pause for a quiet fold: the log is folded whenever it fills, and then starts
// over within its limit (SQLite's own automatic checkpoint would let it grow to about 4 MB).
TEST_F(WriteAheadLog, TheLogStaysNearItsLimitThroughWritesThatNeverPause) {
  for (const bool listening : {false, true}) {
    SCOPED_TRACE(listening ? "with a commit listener" : "without one");
    int commits = 0;
    if (listening) {
      with_conn([&](SqliteConnection& conn) { conn.on_log_commit([&commits] { ++commits; }); });
    }
    const std::string app_name(6000, 'a');  // two pages a row
    std::intmax_t largest = 0;
    for (int i = 0; i < 600; ++i) {
      with_conn([&](SqliteConnection& conn) {
        ASSERT_TRUE(
            insert_usage_log(conn, UsageLog{std::nullopt, "Coding", "Beta", app_name, i, i}));
      });
      largest = std::max(largest, testing::log_file_size(database()));
    }
    EXPECT_EQ(commits, listening ? 600 : 0);
    EXPECT_GT(largest, LOG_SIZE_LIMIT_BYTES / 2);
    EXPECT_LE(largest, LOG_SIZE_LIMIT_BYTES + 64 * 1024);
    // Each fold that filled the log took the rows written so far into the file.
    EXPECT_GT(std::stoi(query_file_alone(database(), "SELECT COUNT(*) FROM usage_logs")[0][0]),
              300);
    reopen();
  }
}

}  // namespace
}  // namespace velmoria
