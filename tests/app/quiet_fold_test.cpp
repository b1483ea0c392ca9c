/*
 * Checks when saved preferences move from the write-ahead log into the database file. Each test
 * saves through the storage connection, lets the main context run for a set time so that a waiting
 * fold can fire, then reads the file on its own: no rows means the save is still only in the log.
 * The tests cover a burst of writes, a reader in another process that blocks the fold, and a close
 * that comes before the fold.
 */
#include "app/quiet_fold.hpp"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "storage/prefs.hpp"
#include "storage/storage_state.hpp"
#include "support/database_files.hpp"
#include "support/main_context.hpp"
#include "support/temp_dir.hpp"
#include "support/text_occurrences.hpp"

namespace velmoria {
namespace {

using namespace std::chrono_literals;
using testing::occurrences;
using testing::query_file_alone;
using testing::Rows;
using testing::run_main_context_for;

constexpr const char* CARRIER = "SELECT value FROM user_prefs WHERE key = 'carrier_frequency'";
constexpr const char* WARNING =
    "[velmoria:storage] Write-ahead log not folded into the database file, trying again after "
    "the next change: another connection still reads pages of the write-ahead log";

class QuietFoldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = open_storage(dir_.path());
    ASSERT_TRUE(opened) << opened.error();
    storage_ = std::move(*opened);
    // Set up before any test saves, so the first write already counts as a change.
    fold_when_quiet(*storage_);
  }

  std::filesystem::path database() const { return dir_.path() / DATABASE_FILE_NAME; }

  void save_carrier(int hz) {
    storage_->conn.with_lock([&](SqliteConnection& conn) {
      ASSERT_TRUE(set_pref(conn, "carrier_frequency", std::to_string(hz)));
    });
  }

  testing::TempDir dir_;
  std::unique_ptr<StorageState> storage_;
};

// A slider drag: saves 100 ms apart for a second and a half. Nothing is folded while it lasts,
// the last save is folded about a second after it.
TEST_F(QuietFoldTest, ABurstOfWritesIsFoldedAboutASecondAfterItsLast) {
  for (int step = 0; step < 15; ++step) {
    save_carrier(200 + step);
    run_main_context_for(100ms);
    ASSERT_EQ(query_file_alone(database(), CARRIER), Rows{}) << "folded at save " << step;
  }
  // The loop ended 100 ms after the last save, so this check falls at about 600 ms and the next at
  // about 1400 ms, either side of the one-second wait.
  run_main_context_for(500ms);
  EXPECT_EQ(query_file_alone(database(), CARRIER), Rows{});
  run_main_context_for(800ms);
  EXPECT_EQ(query_file_alone(database(), CARRIER), Rows{{"214"}});
}

TEST_F(QuietFoldTest, AFoldHeldUpByAReaderWarnsOnceAndIsTriedAgainAfterTheNextWrite) {
  testing::LockingProcess reader(database(), testing::HOLD_A_READ);
  ASSERT_TRUE(reader.locked());
  ::testing::internal::CaptureStdout();
  save_carrier(300);
  run_main_context_for(1300ms);
  save_carrier(301);
  run_main_context_for(1300ms);
  EXPECT_EQ(query_file_alone(database(), CARRIER), Rows{});

  // Letting the reader go is not a write, so the file must stay unchanged until 302 is saved.
  reader.let_go();
  run_main_context_for(1300ms);
  EXPECT_EQ(query_file_alone(database(), CARRIER), Rows{}) << "folded with no write to prompt it";
  save_carrier(302);
  run_main_context_for(1300ms);
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(query_file_alone(database(), CARRIER), Rows{{"302"}});
  EXPECT_EQ(occurrences(log, WARNING), 1u) << log;
  // A single newline means the warning is the only line logged, although the saves of 300 and 301
  // were both held up.
  EXPECT_EQ(occurrences(log, "\n"), 1u) << log;
}

// A fold still waiting when the connection closes is dropped with it, not run on a closed one.
TEST_F(QuietFoldTest, ClosingTheConnectionCancelsAWaitingFold) {
  save_carrier(400);
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(close_storage(*storage_));
  run_main_context_for(1300ms);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  // The close itself must have brought 400 into the file, since the silent wait shows no late fold
  // complaining.
  EXPECT_EQ(query_file_alone(database(), CARRIER), Rows{{"400"}});
}

}  // namespace
}  // namespace velmoria
