#include <sqlite3.h>
#include <sys/mount.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/quiet_fold.hpp"
#include "commands/command_call.hpp"
#include "fault_support.hpp"
#include "storage/schema.hpp"
#include "support/database_files.hpp"
#include "support/main_context.hpp"

namespace velmoria::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

json prefs(StateRegistry& states) {
  return json::parse(call(states, "get_prefs").value());
}

class DatabaseFaultsTest : public ::testing::Test {
 protected:
  std::filesystem::path database() const { return fixture.data_dir.path() / "velmoria.db"; }

  StateRegistry states;
  StorageFixture fixture{states};
};

TEST_F(DatabaseFaultsTest, ALockHeldPastTheBusyTimeoutFailsOneCallAndTheNextOneSucceeds) {
  ASSERT_EQ(call(states, "save_pref", {{"key", "volume"}, {"value", "0.1"}}).value(), "null");

  LockingProcess other(database());
  ASSERT_TRUE(other.locked());
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(call(states, "save_pref", {{"key", "volume"}, {"value", "0.2"}}).error(),
            "database is locked");
  // SQLite kept retrying for its whole busy timeout before giving up.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 4900ms);
  // Reading is not held up by the writer: the log keeps the last committed state for readers.
  EXPECT_FLOAT_EQ(prefs(states)["volume"].get<float>(), 0.1f);

  // A call made while the lock is still held waits, and goes through once it is let go.
  std::thread release([&] {
    std::this_thread::sleep_for(500ms);
    other.let_go();
  });
  EXPECT_EQ(call(states, "save_pref", {{"key", "carrier_frequency"}, {"value", "300"}}).value(),
            "null");
  release.join();

  EXPECT_EQ(call(states, "save_pref", {{"key", "volume"}, {"value", "0.2"}}).value(), "null");
  const json stored = prefs(states);
  EXPECT_FLOAT_EQ(stored["volume"].get<float>(), 0.2f);
  EXPECT_FLOAT_EQ(stored["carrier_frequency"].get<float>(), 300.0f);
}

// Runs SQL on a database file over a connection of its own, as another program would.
void run_sql(const std::filesystem::path& database, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// The program refuses to start on it (its fatal line carries this text) and leaves the user's
// file exactly as it was, however often it is tried: the schema's earlier statements are rolled
// back with the failing one, and the file is not switched to another journal mode.
TEST(DatabaseFaults, AFileThatIsNotOneOfOurDatabasesIsRefusedAndLeftUntouched) {
  std::string garbage(8192, '\0');
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 131 % 251);
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* error;
  };
  const Case cases[] = {
      {"not a database", [&](const auto& database) { write_file(database, garbage); },
       "Migration failed: file is not a database"},
      {"a usage table without timestamps",
       [](const auto& database) {
         run_sql(database,
                 "CREATE TABLE usage_logs (id INTEGER PRIMARY KEY, context_type TEXT, "
                 "beat_type TEXT, app_name TEXT, duration_secs INTEGER);"
                 "INSERT INTO usage_logs VALUES (1, 'Coding', 'Beta', 'code', 60)");
       },
       "Migration failed: no such column: timestamp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir data_dir;
    const std::filesystem::path database = data_dir.path() / "velmoria.db";
    c.make(database);
    const std::string before = read_file(database);
    for (int attempt = 0; attempt < 2; ++attempt) {
      const auto opened = open_storage(data_dir.path());
      ASSERT_FALSE(opened);
      EXPECT_EQ(opened.error(), c.error);
    }
    EXPECT_EQ(read_file(database), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data_dir.path()), {}), 1);
  }
}

// How an earlier run left the data: this program keeps a write-ahead log beside the database, an
// earlier version kept a rollback journal.
enum class EarlierJournal { WriteAheadLog, Rollback };

void store_volume_as_left_by(EarlierJournal journal, const std::filesystem::path& data_dir) {
  if (journal == EarlierJournal::Rollback) {
    run_sql(data_dir / "velmoria.db", std::string(SCHEMA_SQL).c_str());
    run_sql(data_dir / "velmoria.db", "INSERT INTO user_prefs VALUES ('volume', '0.1')");
    return;
  }
  StateRegistry states;
  auto storage = open_storage(data_dir);
  ASSERT_TRUE(storage) << storage.error();
  states.manage(std::shared_ptr<StorageState>(std::move(*storage)));
  ASSERT_EQ(call(states, "save_pref", {{"key", "volume"}, {"value", "0.1"}}).value(), "null");
}

// Root ignores permission bits, so the file or directory is made immutable instead, which is what
// a read-only one is to anybody else. The program starts and reads what is stored; where the log
// cannot be switched on it says so once and goes on in the journal the file has, and each write
// answers the database's error. A log kept from an earlier run needs no new file, so a read-only
// directory still takes writes into it.
TEST(DatabaseFaults, AReadOnlyDatabaseOrDirectoryStillStartsAndReads) {
  struct Case {
    const char* name;
    EarlierJournal earlier;
    bool directory;           // the data directory is read-only, else the database file
    const char* warning;      // the cause the one warning line names, or none
    const char* write_error;  // what each write answers, or none when it is stored
  };
  const char* const READ_ONLY = "attempt to write a readonly database";
  const char* const CANNOT_CREATE = "unable to open database file";
  const Case cases[] = {
      {"file with a log", EarlierJournal::WriteAheadLog, false, nullptr, READ_ONLY},
      {"file with a journal", EarlierJournal::Rollback, false, READ_ONLY, READ_ONLY},
      {"directory with a log", EarlierJournal::WriteAheadLog, true, nullptr, nullptr},
      {"directory with a journal", EarlierJournal::Rollback, true, CANNOT_CREATE, CANNOT_CREATE},
  };
  const json usage = {nullptr, "Coding", "Beta", "code", 60, 1700000000};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir data_dir;
    store_volume_as_left_by(c.earlier, data_dir.path());
    const ImmutablePath read_only(c.directory ? data_dir.path() : data_dir.path() / "velmoria.db");
    if (!read_only.applied()) GTEST_SKIP() << "the file system has no immutable attribute";

    ::testing::internal::CaptureStdout();
    auto storage = open_storage(data_dir.path());
    const std::string log = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(storage) << storage.error();
    if (c.warning != nullptr) {
      EXPECT_NE(log.find("[velmoria_lib][WARN] [velmoria:startup] Write-ahead log not enabled, "
                         "keeping the database's journal mode: " +
                         std::string(c.warning) + "\n"),
                std::string::npos)
          << log;
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), c.warning != nullptr ? 1 : 0) << log;

    StateRegistry states;
    states.manage(std::shared_ptr<StorageState>(std::move(*storage)));
    EXPECT_FLOAT_EQ(prefs(states)["volume"].get<float>(), 0.1f);
    const auto saved = call(states, "save_pref", {{"key", "volume"}, {"value", "0.2"}});
    const auto logged = call(states, "log_usage", {{"log", usage}});
    if (c.write_error != nullptr) {
      EXPECT_EQ(saved.error(), c.write_error);
      EXPECT_EQ(logged.error(), c.write_error);
      EXPECT_FLOAT_EQ(prefs(states)["volume"].get<float>(), 0.1f);
    } else {
      EXPECT_EQ(saved.value(), "null");
      EXPECT_EQ(logged.value(), "null");
      EXPECT_FLOAT_EQ(prefs(states)["volume"].get<float>(), 0.2f);
    }

    // The end of the run has nothing to fold where nothing could be written, and folds into the
    // file where it could.
    const auto started = std::chrono::steady_clock::now();
    const auto closed = close_storage(*states.try_get<StorageState>());
    EXPECT_TRUE(closed) << closed.error();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    EXPECT_EQ(query_file_alone(data_dir.path() / "velmoria.db",
                               "SELECT value FROM user_prefs WHERE key = 'volume'"),
              Rows{{c.write_error != nullptr ? "0.1" : "0.2"}});
  }
}

// Another process may hold the database when the run ends. The end waits for it no longer than
// the busy timeout, however many locks the fold asks for, and what was saved stays in the log.
TEST(DatabaseFaults, ClosingWhileAnotherProcessHoldsTheDatabaseWaitsNoLongerThanTheBusyTimeout) {
  struct Case {
    const char* name;
    const char* held;
    bool saves_while_held;  // a write lock lets nothing in; a read takes a save after it
  };
  const Case cases[] = {
      {"its write lock", "BEGIN EXCLUSIVE", false},
      {"a read of an earlier state", HOLD_A_READ, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir data_dir;
    {
      StateRegistry states;
      auto storage = open_storage(data_dir.path());
      ASSERT_TRUE(storage) << storage.error();
      std::shared_ptr<StorageState> state(std::move(*storage));
      states.manage(state);
      ASSERT_EQ(call(states, "save_pref", {{"key", "volume"}, {"value", "0.1"}}).value(), "null");
      LockingProcess other(data_dir.path() / "velmoria.db", c.held);
      ASSERT_TRUE(other.locked());
      if (c.saves_while_held) {
        ASSERT_EQ(call(states, "save_pref", {{"key", "volume"}, {"value", "0.2"}}).value(), "null");
      }
      const auto started = std::chrono::steady_clock::now();
      const auto closed = close_storage(*state);
      EXPECT_LT(std::chrono::steady_clock::now() - started,
                std::chrono::milliseconds(BUSY_TIMEOUT_MS) + 1500ms);
      ASSERT_FALSE(closed);
      EXPECT_EQ(closed.error(), "database is locked");
    }
    StateRegistry states;
    auto storage = open_storage(data_dir.path());
    ASSERT_TRUE(storage) << storage.error();
    states.manage(std::shared_ptr<StorageState>(std::move(*storage)));
    EXPECT_EQ(prefs(states)["volume"].dump(), c.saves_while_held ? "0.2" : "0.1");
  }
}

// A file system of its own, mounted over a fresh directory, that holds only `size` bytes.
class SmallDisk {
 public:
  explicit SmallDisk(const char* size) {
    mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0,
                       (std::string("size=") + size).c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  bool mounted_ = false;
};

// The disk fills up: the write that does not fit answers the database's error, later small ones
// are taken (the log reuses the room it already has), and folding the log when the writes go
// quiet or at the end loses nothing, whether or not the file can grow to take it.
TEST(DatabaseFaults, AFullDiskRefusesTheWriteThatDoesNotFitAndTakesSmallOnesAfterIt) {
  const SmallDisk disk("512k");
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  {
    StateRegistry states;
    auto storage = open_storage(disk.path());
    ASSERT_TRUE(storage) << storage.error();
    std::shared_ptr<StorageState> state(std::move(*storage));
    states.manage(state);
    fold_when_quiet(*state);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(call(states, "save_pref", {{"key", "volume"}, {"value", "0.1"}}).value(), "null");
    const json usage = {nullptr, "Coding", "Beta", std::string(100 * 1024, 'a'), 60, 1700000000};
    std::string refused;
    for (int row = 0; row < 20 && refused.empty(); ++row) {
      const auto logged = call_with(states, "log_usage", json{{"log", usage}});
      if (logged.rejected) refused = logged.error();
    }
    EXPECT_EQ(refused, "database or disk is full");
    for (const char* volume : {"0.2", "0.3"}) {
      EXPECT_EQ(call(states, "save_pref", {{"key", "volume"}, {"value", volume}}).value(), "null");
      run_main_context_for(1300ms);
    }
    (void)close_storage(*state);
    const std::string log = ::testing::internal::GetCapturedStdout();
    // Whether the file could take the log depends on the room left; a fold that could not is
    // warned about once for its cause.
    const std::string warning =
        "[velmoria:storage] Write-ahead log not folded into the database file, trying again after "
        "the next change: ";
    std::set<std::string> causes;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
      const auto at = line.find(warning);
      ASSERT_NE(at, std::string::npos) << line;
      EXPECT_TRUE(causes.insert(line.substr(at + warning.size())).second) << log;
    }
  }
  StateRegistry states;
  auto storage = open_storage(disk.path());
  ASSERT_TRUE(storage) << storage.error();
  states.manage(std::shared_ptr<StorageState>(std::move(*storage)));
  EXPECT_FLOAT_EQ(prefs(states)["volume"].get<float>(), 0.3f);
}

}  // namespace
}  // namespace velmoria::testing
