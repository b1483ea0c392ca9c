#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "commands/command_call.hpp"
#include "fault_support.hpp"
#include "storage/schema.hpp"

namespace velmoria::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Another process that takes the database's write lock and holds it until told to let go.
class LockingProcess {
 public:
  explicit LockingProcess(const std::filesystem::path& database) {
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      sqlite3* db = nullptr;
      char byte = 0;
      const bool locked =
          sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
          sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
      byte = locked ? 'L' : 'F';
      if (::write(ready[1], &byte, 1) != 1 || ::read(release[0], &byte, 1) != 1) ::_exit(2);
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(db);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_fd_ = release[1];
    char byte = 0;
    locked_ = ::read(ready[0], &byte, 1) == 1 && byte == 'L';
    ::close(ready[0]);
  }
  ~LockingProcess() { let_go(); }
  LockingProcess(const LockingProcess&) = delete;
  LockingProcess& operator=(const LockingProcess&) = delete;

  bool locked() const { return locked_; }

  void let_go() {
    if (pid_ <= 0) return;
    const char byte = 'R';
    if (::write(release_fd_, &byte, 1) != 1) ::kill(pid_, SIGKILL);
    ::close(release_fd_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_fd_ = -1;
  bool locked_ = false;
};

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
  }
}

}  // namespace
}  // namespace velmoria::testing
