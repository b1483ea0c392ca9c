/*
 * Starts the real program on a virtual X display with a test ALSA device, then judges it from
 * outside: its output, exit status, window, tray menu and the files it leaves. The fixture holds
 * the display, audio and temporary directory for one test, and a Run adds a private session bus, a
 * tray host and the program process. Most tests wait for the success line first, then fetch the
 * tray menu, because the menu clicks drive the rest. The page's answer to the tray's stop item
 * serves as proof that the page's scripts run and as a way to make it store usage rows. Later
 * tests check what survives in the database after a quit, a kill, a held lock or a read-only file.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/syscall.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/app_identity.hpp"
#include "dbusmenu_client.hpp"
#include "program.hpp"
#include "program_windows.hpp"
#include "status_notifier_watcher.hpp"
#include "storage/prefs.hpp"
#include "storage/sqlite_statement.hpp"
#include "storage/storage_state.hpp"
#include "support/alsa_test_device.hpp"
#include "support/child_processes.hpp"
#include "support/database_files.hpp"
#include "support/dbus_session.hpp"
#include "support/eventually.hpp"
#include "support/immutable_path.hpp"
#include "support/system_call_refusal.hpp"
#include "support/temp_dir.hpp"
#include "support/text_occurrences.hpp"
#include "support/x11_client.hpp"
#include "support/xvfb.hpp"

namespace velmoria {
namespace {

namespace fs = std::filesystem;
using testing::occurrences;

const std::string STARTED_SUCCESSFULLY =
    "Velmoria v" + std::string(APP_VERSION) + " started successfully — auth: loopback server";
// Built from the string above, which must stay first: globals of one source file are initialised
// in the order they are written.
const std::string SUCCESS_LINE = "[velmoria_lib][INFO] " + STARTED_SUCCESSFULLY;
// Begins at the level, without the opening bracket, because it is compared with what
// startup_records returns.
constexpr const char* DEFERRED_RECORD =
    "INFO] [velmoria:startup] already running: asked the running instance to show its window";

// The level and message of every velmoria_lib record, in order.
std::vector<std::string> startup_records(const std::string& log) {
  std::vector<std::string> records;
  std::istringstream lines(log);
  // The leading bracket demands another field before the target. A line ending in
  // "][velmoria_lib][INFO] ready" is kept as "INFO] ready", so whatever precedes the target drops
  // out and console and file records can be compared.
  const std::string marker = "][velmoria_lib][";
  for (std::string line; std::getline(lines, line);) {
    auto at = line.find(marker);
    if (at != std::string::npos) records.push_back(line.substr(at + marker.size()));
  }
  return records;
}

// Opens read-only, so looking never creates the file: a missing or unreadable database gives an
// empty list, which then fails the caller's comparison.
std::vector<std::string> schema_names(const fs::path& database) {
  std::vector<std::string> names;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    // The filter drops SQLite's own entries, such as sqlite_sequence for the AUTOINCREMENT tables
    // and the automatic indexes behind the UNIQUE and text primary keys. Sorting gives the caller
    // a fixed order.
    sqlite3_prepare_v2(
        db, "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name", -1,
        &statement, nullptr);
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
      names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
  }
  // Reached after a failed open too, since SQLite usually hands out a handle even then and it has
  // to be closed.
  sqlite3_close(db);
  return names;
}

// The names in a data directory, which a start that defers to a running one must not change.
std::set<std::string> entry_names(const fs::path& dir) {
  // A set, because directory iteration has no defined order. Only the top level is listed: a file
  // added inside `logs` would not show, so tests read the log file there separately.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// Changes the database through a connection of its own while the program has it open. A failed
// assertion leaves only this helper, not the calling test.
void execute(const fs::path& database, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// A function because the fixture initialises its device inside the class, where a single option
// cannot be assigned.
testing::AlsaDeviceOptions silent_device() {
  testing::AlsaDeviceOptions options;
  options.keep_output = false;
  return options;
}

class ProgramTest : public ::testing::Test {
 protected:
  // One start of the program with its own session bus and tray host.
  struct Run {
    // The order matters: the watcher and the program both need the bus address, and destruction
    // runs backwards, so the program ends before its tray host and the host before the bus.
    testing::DbusSession bus;
    testing::StatusNotifierWatcher watcher{bus.address()};
    testing::Program program;

    Run(const ProgramTest& test, const fs::path& data_home, const fs::path& output,
        const std::function<void()>& before_exec = nullptr)
        : program(VELMORIA_PROGRAM, test.program_env(data_home, output, bus.address()), output,
                  before_exec) {}

    // Waits for the tray item to register and returns null when none does, so callers must check
    // before clicking.
    std::unique_ptr<testing::DbusMenuClient> menu() {
      auto item = watcher.wait_for_item();
      if (!item) return nullptr;
      return std::make_unique<testing::DbusMenuClient>(bus.address(), *item);
    }

    void choose(testing::DbusMenuClient& menu, const std::string& label) {
      // The id is looked up in a layout fetched for this click, so nothing depends on ids from an
      // earlier layout.
      menu.click(testing::id_of(menu.layout(), label));
    }
  };

  // The display and audio home come from the fixture, while the data root, output directory and
  // bus vary by start. Two starts given the same data root and bus meet as instances of one
  // program.
  std::map<std::string, std::string> program_env(const fs::path& data_home, const fs::path& output,
                                                 const std::string& bus_address) const {
    // The last variable gets a marker value so that the first test can tell whether the program
    // replaced it or merely passed it on.
    return {{"DISPLAY", xvfb_.display()},
            {"HOME", alsa_.home().string()},
            {"XDG_DATA_HOME", data_home.string()},
            {"XDG_RUNTIME_DIR", output.string()},
            {"DBUS_SESSION_BUS_ADDRESS", bus_address},
            {"NO_AT_BRIDGE", "1"},
            {"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", "--inherited"}};
  }

  // Chooses the tray's stop item until the page answers with its discomfort_stop call (clicks
  // before the page listens go unanswered).
  static bool page_answers_stop(Run& run, testing::DbusMenuClient& menu) {
    const std::string stopped = "Discomfort stop triggered — 24h cooldown activated";
    // Counted before the first click, so answers to earlier stops are not mistaken for this one.
    // With 20 attempts of up to one second each, a silent page costs about 20 seconds before the
    // result is false.
    const std::size_t before = occurrences(run.program.out(), stopped);
    for (int attempt = 0; attempt < 20; ++attempt) {
      run.choose(menu, "⚠️ I feel unwell — Stop now");
      if (testing::eventually([&] { return occurrences(run.program.out(), stopped) > before; },
                              std::chrono::seconds(1))) {
        return true;
      }
    }
    return false;
  }

  // Waits for the start and the tray, then has the page answer the tray's stop item `stops`
  // times: each answer stores one usage row. The tray's menu, or none after a failed check.
  static std::unique_ptr<testing::DbusMenuClient> started_with_stops(Run& run, int stops) {
    // Uses ADD_FAILURE and a null result because the ASSERT macros cannot return from a function
    // with a value. Each caller asserts on the menu to end its test.
    if (!run.program.wait_for_output(SUCCESS_LINE)) {
      ADD_FAILURE() << "no start: " << run.program.err();
      return nullptr;
    }
    auto menu = run.menu();
    if (!menu) {
      ADD_FAILURE() << "the tray never registered";
      return nullptr;
    }
    for (int stop = 0; stop < stops; ++stop) {
      if (!page_answers_stop(run, *menu)) {
        ADD_FAILURE() << "the page did not answer the stop: " << run.program.out();
        return nullptr;
      }
    }
    return menu;
  }

  // The directory below XDG_DATA_HOME in which the program keeps its database and logs. Tests pass
  // it to open_storage to prepare or inspect the same file.
  fs::path data_dir(const fs::path& data_home) const {
    return data_home / "com.orrinvale.velmoria";
  }

  // Searches by process id as well as title, so another program on the same display is not picked
  // up.
  std::optional<xcb_window_t> window_of(Run& run) {
    return testing::window_of_process(x11_, run.program.pid(), "Velmoria");
  }

  // A window that does not exist counts as not viewable. A false result alone therefore cannot
  // tell hidden from destroyed, which is why the close test also checks that the program still
  // runs.
  bool window_viewable(Run& run) {
    auto window = window_of(run);
    return window && testing::is_viewable(x11_, *window);
  }

  // Declared before the X11 client, which connects to this display on construction and has to
  // disconnect before the server goes away.
  testing::Xvfb xvfb_;
  testing::AlsaTestDevice alsa_{silent_device()};
  testing::X11Client x11_{xvfb_.display()};
  testing::TempDir dir_;
};

TEST_F(ProgramTest, StartsHiddenWithItsDatabaseAndLogsAndQuitsFromTheTray) {
  const fs::path data_home = dir_.path() / "data";
  Run run(*this, data_home, dir_.path());
  ASSERT_TRUE(run.program.wait_for_output(SUCCESS_LINE)) << run.program.out() << run.program.err();

  // The variable is set for the web engine, so the engine's processes inherit the new value.
  const auto children = testing::child_processes(run.program.pid());
  ASSERT_FALSE(children.empty());
  // Read from a child because /proc shows the environment a process was started with: a variable
  // the program sets later for itself would not appear in its own entry.
  const std::string environment =
      testing::read_file("/proc/" + std::to_string(children.front().pid) + "/environ");
  // Entries in this file end with a zero byte. Including it makes the match cover the whole value,
  // so a longer argument list would fail.
  EXPECT_NE(environment.find(std::string("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS=") +
                             "--autoplay-policy=no-user-gesture-required" + '\0'),
            std::string::npos);

  const std::vector<std::string> expected = {
      "INFO] [velmoria:startup] output host: Alsa",
      "INFO] [velmoria:startup] default output device: Ok(\"default\")",
      "INFO] [velmoria:startup] config: 48000 Hz, 2 channels, F32",
      "INFO] [velmoria:audio] Startup sync: volume=0.025 carrier=200 Hz",
      "INFO] " + STARTED_SUCCESSFULLY,
  };
  // Compares the full list, so an additional, missing or reordered startup record fails as well.
  // The log file must hold the same records as the console.
  EXPECT_EQ(startup_records(run.program.out()), expected);
  EXPECT_EQ(startup_records(testing::read_file(data_dir(data_home) / "logs" / "Velmoria.log")),
            expected);

  EXPECT_EQ(schema_names(data_dir(data_home) / "velmoria.db"),
            (std::vector<std::string>{"context_mappings", "idx_usage_timestamp", "usage_logs",
                                      "user_prefs"}));
  const std::string diag = testing::read_file(data_dir(data_home) / "velmoria-diag.log");
  // Searching backwards from position 0 can only match at the very start, which makes this a
  // prefix test that leaves the time after it open.
  EXPECT_EQ(diag.rfind("=== Velmoria v" + std::string(APP_VERSION) + " started at ", 0), 0u)
      << diag;

  EXPECT_FALSE(window_viewable(run));

  auto menu = run.menu();
  ASSERT_TRUE(menu) << "the tray never registered";
  run.choose(*menu, "Quit Velmoria");
  EXPECT_EQ(run.program.wait_for_exit(), 0);
}

TEST_F(ProgramTest, FatalStartupEndsWithItsMessageAndAFailureStatus) {
  // A data root that is a file: nothing below it can be created.
  const fs::path blocked = dir_.path() / "blocked";
  testing::write_file(blocked, "a file, not a directory");
  {
    const fs::path out = dir_.path() / "blocked-run";
    fs::create_directories(out);
    Run run(*this, blocked, out);
    auto status = run.program.wait_for_exit();
    // There is no value when the process did not exit by itself, as the kill test below shows, so
    // a crash by signal fails here instead of passing as a nonzero status.
    ASSERT_TRUE(status);
    EXPECT_NE(*status, 0);
    EXPECT_NE(run.program.err().find("error while running the application: "), std::string::npos)
        << run.program.err();
  }
  // A database file that is not a database.
  const fs::path data_home = dir_.path() / "garbage";
  fs::create_directories(data_dir(data_home));
  // Lacks the header of an SQLite file. Opening alone does not read the file, so the failure comes
  // from the first statements, when open_storage applies the schema.
  testing::write_file(data_dir(data_home) / "velmoria.db", std::string(4096, 'x'));
  {
    const fs::path out = dir_.path() / "garbage-run";
    fs::create_directories(out);
    Run run(*this, data_home, out);
    auto status = run.program.wait_for_exit();
    ASSERT_TRUE(status);
    EXPECT_NE(*status, 0);
    EXPECT_NE(run.program.err().find("Failed to initialize storage: \""), std::string::npos)
        << run.program.err();
    EXPECT_EQ(run.program.out().find(SUCCESS_LINE), std::string::npos);
  }
}

TEST_F(ProgramTest, CloseRequestHidesOrClosesByTheStoredPreference) {
  struct Case {
    const char* name;
    const char* stored;  // minimize_to_tray, or null for no row
    bool break_database;
    bool hides;
  };
  // Only the exact text "false" lets the window close; a missing row or "FALSE" falls back to
  // hiding. The last case stores "false" too, yet must hide, because the table is gone when the
  // close request arrives.
  const Case cases[] = {
      {"no row", nullptr, false, true},
      {"false", "false", false, false},
      {"FALSE", "FALSE", false, true},
      {"unreadable", "false", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data_home = dir_.path() / c.name / "data";
    const fs::path out = dir_.path() / c.name;
    fs::create_directories(data_dir(data_home));
    // Written before the program starts; the connection closes at the end of this block, so it
    // holds no lock during the run.
    if (c.stored != nullptr) {
      auto storage = open_storage(data_dir(data_home));
      ASSERT_TRUE(storage) << storage.error();
      (*storage)->conn.with_lock([&](SqliteConnection& conn) {
        ASSERT_TRUE(set_pref(conn, "minimize_to_tray", c.stored));
      });
    }
    Run run(*this, data_home, out);
    ASSERT_TRUE(run.program.wait_for_output(SUCCESS_LINE)) << run.program.err();
    auto menu = run.menu();
    ASSERT_TRUE(menu) << "the tray never registered";
    run.choose(*menu, "▶ Play/Pause");
    ASSERT_TRUE(testing::eventually([&] { return window_viewable(run); }));
    // Has to follow the start, since every start creates missing tables again. It also proves that
    // the preference is read at the close request and not remembered from startup.
    if (c.break_database) execute(data_dir(data_home) / "velmoria.db", "DROP TABLE user_prefs");

    // The window can be dereferenced because the wait above succeeded only once it was found and
    // viewable.
    testing::send_close_request(x11_, *window_of(run));
    if (c.hides) {
      EXPECT_TRUE(testing::eventually([&] { return !window_viewable(run); }));
      EXPECT_TRUE(
          run.program.wait_for_output("[velmoria_lib][INFO] [velmoria:audio] Minimized to tray"));
      EXPECT_TRUE(run.program.running());
      run.choose(*menu, "Quit Velmoria");
    }
    // Reached two ways: after hiding, the tray's quit ends the program; otherwise closing the
    // window must end it without a further click.
    EXPECT_EQ(run.program.wait_for_exit(), 0) << run.program.err();
  }
}

TEST_F(ProgramTest, ASecondStartShowsTheFirstsWindowAndEndsLeavingItsDataAlone) {
  const fs::path data_home = dir_.path() / "data";
  const fs::path first_out = dir_.path() / "first";
  fs::create_directories(first_out);
  Run run(*this, data_home, first_out);
  ASSERT_TRUE(run.program.wait_for_output(SUCCESS_LINE)) << run.program.err();
  auto menu = run.menu();
  ASSERT_TRUE(menu) << "the tray never registered";
  EXPECT_FALSE(window_viewable(run));
  const fs::path dir = data_dir(data_home);
  const std::set<std::string> names = entry_names(dir);
  const std::string diag = testing::read_file(dir / "velmoria-diag.log");

  {
    const fs::path out = dir_.path() / "second";
    fs::create_directories(out);
    // Shares the first run's bus, over which the two can find each other, but writes to its own
    // output directory so that the records do not mix.
    testing::Program second(VELMORIA_PROGRAM, program_env(data_home, out, run.bus.address()), out);
    EXPECT_EQ(second.wait_for_exit(), 0) << second.err();
    EXPECT_EQ(startup_records(second.out()), std::vector<std::string>{DEFERRED_RECORD});
    EXPECT_EQ(second.err(), "");
  }
  // The window was hidden until now, so its appearance shows that the second start's request
  // reached the first.
  EXPECT_TRUE(testing::eventually([&] { return window_viewable(run); }));
  EXPECT_TRUE(run.program.running());
  // One sender means the second start ended without registering a tray icon.
  EXPECT_EQ(run.watcher.item_senders().size(), 1u);
  // Every start begins the diagnostic log afresh and writes the log file; this one did neither.
  EXPECT_EQ(entry_names(dir), names);
  EXPECT_EQ(testing::read_file(dir / "velmoria-diag.log"), diag);
  EXPECT_EQ(testing::read_file(dir / "logs" / "Velmoria.log").find("already running"),
            std::string::npos);

  // The name goes with the first, so the next start is the one instance.
  run.choose(*menu, "Quit Velmoria");
  ASSERT_EQ(run.program.wait_for_exit(), 0);
  const fs::path out = dir_.path() / "third";
  fs::create_directories(out);
  testing::Program third(VELMORIA_PROGRAM, program_env(data_home, out, run.bus.address()), out);
  EXPECT_TRUE(third.wait_for_output(SUCCESS_LINE)) << third.out() << third.err();
  // The list still counts the first run's item, so two senders mean that the third start
  // registered its own.
  EXPECT_TRUE(testing::eventually([&] { return run.watcher.item_senders().size() == 2; }));
}

TEST_F(ProgramTest, WithoutASessionBusALockKeepsASecondStartOut) {
  const fs::path data_home = dir_.path() / "data";
  // No socket exists at this path, so connecting fails. The starts here use Program directly
  // because a Run would bring a working bus.
  const std::string no_bus = "unix:path=" + (dir_.path() / "no-bus").string();
  const auto start = [&](const char* name) {
    const fs::path out = dir_.path() / name;
    fs::create_directories(out);
    return std::make_unique<testing::Program>(VELMORIA_PROGRAM, program_env(data_home, out, no_bus),
                                              out);
  };
  auto first = start("first");
  ASSERT_TRUE(first->wait_for_output(SUCCESS_LINE)) << first->err();
  const fs::path dir = data_dir(data_home);
  const fs::path lock = dir / "instance.lock";
  EXPECT_TRUE(fs::exists(lock));
  const std::set<std::string> names = entry_names(dir);
  const std::string diag = testing::read_file(dir / "velmoria-diag.log");

  auto second = start("second");
  // Status 1, unlike the 0 of a start that could hand over through the bus: here nobody was asked
  // to show the window.
  EXPECT_EQ(second->wait_for_exit(), 1);
  EXPECT_EQ(second->err(), "Velmoria is already running: another instance holds " + lock.string() +
                               ", and with no session bus it cannot be asked to show its window\n");
  EXPECT_EQ(second->out(), "");
  EXPECT_TRUE(first->running());
  EXPECT_EQ(entry_names(dir), names);
  EXPECT_EQ(testing::read_file(dir / "velmoria-diag.log"), diag);

  // The kernel lets go of the lock with the process, however it ends.
  first.reset();
  auto third = start("third");
  EXPECT_TRUE(third->wait_for_output(SUCCESS_LINE)) << third->out() << third->err();
}

TEST_F(ProgramTest, AKilledWebProcessComesBackUntilItDiesThreeTimesInAMinute) {
  const fs::path data_home = dir_.path() / "data";
  Run run(*this, data_home, dir_.path());
  ASSERT_TRUE(run.program.wait_for_output(SUCCESS_LINE)) << run.program.err();
  auto menu = run.menu();
  ASSERT_TRUE(menu) << "the tray never registered";
  // Makes sure the page is up before its process is killed, so the first end counted is that of a
  // working page.
  ASSERT_TRUE(page_answers_stop(run, *menu)) << run.program.out();

  const std::string warning =
      "[shell::window][WARN] web process of window `main` crashed; loading its start page again";
  const auto kill_web_process = [&] {
    // Retries until at least one process was killed, as a replacement may not have appeared yet.
    return testing::eventually([&] { return testing::kill_web_processes(run.program.pid()) > 0; });
  };
  for (std::size_t end = 1; end <= 2; ++end) {
    SCOPED_TRACE(end);
    ASSERT_TRUE(kill_web_process());
    // Requires the exact count, 1 and then 2, so a single kill that produced two warnings would
    // fail.
    ASSERT_TRUE(testing::eventually([&] { return occurrences(run.program.out(), warning) == end; }))
        << run.program.out();
    // A new process alone is not enough: the answer shows that the start page was loaded again and
    // runs its scripts.
    EXPECT_TRUE(page_answers_stop(run, *menu)) << run.program.out();
  }
  // The third end gives up only if all three fall within 60 seconds, so long waits added to the
  // loop above would change the outcome.
  ASSERT_TRUE(kill_web_process());
  EXPECT_EQ(run.program.wait_for_exit(), 1);
  EXPECT_NE(run.program.out().find("[shell::window][ERROR] web process of window `main` ended 3 "
                                   "times within 60 s (last: crashed); giving up"),
            std::string::npos)
      << run.program.out();
}

// What a backup of velmoria.db alone would hold: the discomfort stops the page stored.
std::string stops_in_file_alone(const fs::path& database) {
  const testing::Rows rows = testing::query_file_alone(
      database, "SELECT COUNT(*) FROM usage_logs WHERE context_type = 'DiscomfortStop'");
  // COUNT yields a row even for an empty table, so the empty text marks a query that gave no
  // result and stays distinct from "0".
  return rows.empty() || rows[0].empty() ? "" : rows[0][0];
}

TEST_F(ProgramTest, AfterAQuitFromTheTrayTheDatabaseFileAloneHoldsEverySave) {
  const fs::path data_home = dir_.path() / "data";
  Run run(*this, data_home, dir_.path());
  auto menu = started_with_stops(run, 3);
  ASSERT_TRUE(menu);
  // At once: the end of the run folds what the writes going quiet have not yet.
  run.choose(*menu, "Quit Velmoria");
  ASSERT_EQ(run.program.wait_for_exit(), 0) << run.program.err();
  const fs::path database = data_dir(data_home) / "velmoria.db";
  // The fold at exit truncates the log, while the connection is set to keep the file on closing,
  // so an empty log is expected beside the database.
  EXPECT_EQ(testing::log_file_size(database), 0);
  EXPECT_EQ(stops_in_file_alone(database), "3");
  EXPECT_EQ(run.program.out().find("[velmoria:storage]"), std::string::npos) << run.program.out();
}

TEST_F(ProgramTest, TwoQuietSecondsAfterTheLastSaveTheDatabaseFileAloneHoldsItAlsoAfterAKill) {
  const fs::path data_home = dir_.path() / "data";
  Run run(*this, data_home, dir_.path());
  auto menu = started_with_stops(run, 3);
  ASSERT_TRUE(menu);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const fs::path database = data_dir(data_home) / "velmoria.db";
  // Checked while the program still runs, so neither a quit nor the closing of its connection can
  // have moved the rows into the file.
  EXPECT_EQ(stops_in_file_alone(database), "3");
  ::kill(run.program.pid(), SIGKILL);
  // Death by signal gives no exit status. None of the program's shutdown work ran, so the final
  // check rests on the fold made during the quiet time.
  EXPECT_EQ(run.program.wait_for_exit(), std::nullopt);
  EXPECT_FALSE(run.program.running());
  EXPECT_EQ(stops_in_file_alone(database), "3");
}

// Another process holding the database, or a database file that cannot be written: the quit
// waits at most the busy timeout, ends with status 0 and loses nothing.
TEST_F(ProgramTest, AQuitWithTheDatabaseHeldOrReadOnlyEndsWithinTheBusyTimeout) {
  struct Case {
    const char* name;
    bool read_only;
    const char* warning;  // the one storage line of the run, or none
  };
  const Case cases[] = {
      {"held by another process", false,
       "[velmoria_lib][WARN] [velmoria:storage] Write-ahead log not folded into the database file "
       "at exit, it keeps the latest changes: database is locked"},
      {"read-only file", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data_home = dir_.path() / c.name / "data";
    const fs::path out = dir_.path() / c.name;
    const fs::path database = data_dir(data_home) / "velmoria.db";
    fs::create_directories(data_dir(data_home));
    {
      // Creates the database with a known preference while it is still writable; the block closes
      // the connection before the file is made immutable.
      auto earlier = open_storage(data_dir(data_home));
      ASSERT_TRUE(earlier) << earlier.error();
      (*earlier)->conn.with_lock(
          [](SqliteConnection& conn) { ASSERT_TRUE(set_pref(conn, "volume", "0.1")); });
    }
    // Optional so that the attribute can be lifted before the file is reopened. The immutable
    // attribute also stops root, which plain file permissions would not.
    std::optional<testing::ImmutablePath> read_only;
    if (c.read_only) {
      read_only.emplace(database);
      if (!read_only->applied()) GTEST_SKIP() << "the file system has no immutable attribute";
    }
    Run run(*this, data_home, out);
    auto menu = started_with_stops(run, 1);
    ASSERT_TRUE(menu);
    // Takes the lock only after the start and the stop, which both need to write. The row is thus
    // stored, and only the fold at exit meets the lock.
    std::optional<testing::LockingProcess> other;
    if (!c.read_only) {
      other.emplace(database);
      ASSERT_TRUE(other->locked());
    }

    run.choose(*menu, "Quit Velmoria");
    // Allows 5 seconds of waiting plus 3 for the rest of the shutdown. The fold shares one
    // deadline among all the locks it asks for, so its waits do not add up.
    EXPECT_EQ(run.program.wait_for_exit(std::chrono::milliseconds(BUSY_TIMEOUT_MS) +
                                        std::chrono::seconds(3)),
              0)
        << run.program.err();
    const std::string output = run.program.out();
    if (c.warning != nullptr) {
      EXPECT_EQ(occurrences(output, c.warning), 1u) << output;
    }
    // Counts every storage line, so the held case permits nothing besides its warning. The
    // read-only case permits none, because folding returns success at once on a read-only
    // connection.
    EXPECT_EQ(occurrences(output, "[velmoria:storage]"), c.warning != nullptr ? 1u : 0u) << output;

    // Both obstacles have to go first: open_storage takes the write lock to apply the schema. The
    // new connection also reads the log, so changes not yet folded still count as kept.
    other.reset();
    read_only.reset();
    auto reopened = open_storage(data_dir(data_home));
    ASSERT_TRUE(reopened) << reopened.error();
    (*reopened)->conn.with_lock([&](SqliteConnection& conn) {
      auto prefs = load_prefs(conn);
      ASSERT_TRUE(prefs) << prefs.error();
      EXPECT_FLOAT_EQ(prefs->volume, 0.1f);
      // The stop's row, where the file could take it.
      auto rows = SqliteStatement::prepare(conn, "SELECT COUNT(*) FROM usage_logs");
      ASSERT_TRUE(rows && rows->step().value_or(false));
      // The fallback of -1 keeps a failed read apart from a true zero. With the read-only file the
      // page still answers the stop, but no row can be stored.
      EXPECT_EQ(rows->column_int64(0).value_or(-1), c.read_only ? 0 : 1);
    });
  }
}

// Inside a sandbox whose filter refuses getrandom, the numbers come from /dev/urandom: the
// program starts and its page runs (its scripts carry a nonce drawn this way).
TEST_F(ProgramTest, StartsAndRunsItsPageWhereGetrandomIsRefused) {
  const fs::path data_home = dir_.path() / "data";
  const testing::SystemCallRefusal refusals[] = {{SYS_getrandom, ENOSYS}};
  Run run(*this, data_home, dir_.path(), [&refusals] {
    // If the filter cannot be installed the process ends at once, so the test fails for want of a
    // start line instead of passing with getrandom still available.
    if (!testing::refuse_system_calls(refusals)) ::_exit(126);
  });
  auto menu = started_with_stops(run, 1);
  ASSERT_TRUE(menu);
  run.choose(*menu, "Quit Velmoria");
  EXPECT_EQ(run.program.wait_for_exit(), 0) << run.program.err();
}

}  // namespace
}  // namespace velmoria
