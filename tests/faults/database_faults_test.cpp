#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "commands/command_call.hpp"
#include "fault_support.hpp"

namespace velmoria::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Another process that takes the database's exclusive lock and holds it until told to let go.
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

// Root ignores permission bits, so the directory is made immutable instead: SQLite can then
// create no journal beside the database, which is what a read-only directory does to it.
TEST_F(DatabaseFaultsTest, ADataDirectoryThatTurnsReadOnlyRefusesWritesUntilItRecovers) {
  ASSERT_EQ(call(states, "save_pref", {{"key", "volume"}, {"value", "0.1"}}).value(), "null");
  const json usage = {nullptr, "Coding", "Beta", "code", 60, 1700000000};
  {
    ImmutableDirectory read_only(fixture.data_dir.path());
    if (!read_only.applied()) GTEST_SKIP() << "the file system has no immutable attribute";
    for (const auto& [name, payload] : std::vector<std::pair<std::string, json>>{
             {"save_pref", {{"key", "volume"}, {"value", "0.2"}}},
             {"log_usage", {{"log", usage}}}}) {
      EXPECT_EQ(call(states, name, payload).error(), "unable to open database file") << name;
    }
    // Reading needs no journal: what was stored is still there.
    EXPECT_FLOAT_EQ(prefs(states)["volume"].get<float>(), 0.1f);
  }
  EXPECT_EQ(call(states, "save_pref", {{"key", "volume"}, {"value", "0.2"}}).value(), "null");
  EXPECT_EQ(call(states, "log_usage", {{"log", usage}}).value(), "null");
  EXPECT_FLOAT_EQ(prefs(states)["volume"].get<float>(), 0.2f);
  // One row: the refused one left nothing half written.
  EXPECT_EQ(call(states, "get_usage_stats", {{"days", 100000}}).value(), R"([["Coding",60]])");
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
// back with the failing one.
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

}  // namespace
}  // namespace velmoria::testing
