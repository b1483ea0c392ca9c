/*
 * Checks the log line format, the copying of each record to standard output and to the file, and
 * the size limit of the file. The size tests fill the file with planned amounts of filler before
 * start_log_file() opens it, then log lines of known length and compare file sizes. Together they
 * fix the rule that a line which would take the file past LOG_FILE_MAX_BYTES makes the file begin
 * afresh, holding that line alone.
 */
#include "core/log.hpp"

#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace velmoria {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

const std::string TARGET = "velmoria_lib";

TEST(LogLine, FormatInUtc) {
  // 2026-03-07 09:05:01 UTC
  EXPECT_EQ(format_log_line(1772874301, LogLevel::Info, TARGET, "[velmoria:startup] hi"),
            "[2026-03-07][09:05:01][velmoria_lib][INFO] [velmoria:startup] hi\n");
  // An empty message still leaves the space after the level, so the prefix has the same form for
  // every record.
  EXPECT_EQ(format_log_line(0, LogLevel::Error, "t", ""), "[1970-01-01][00:00:00][t][ERROR] \n");
  EXPECT_EQ(format_log_line(951782400, LogLevel::Trace, "t", "m"),  // leap day 2000
            "[2000-02-29][00:00:00][t][TRACE] m\n");
  EXPECT_EQ(format_log_line(4102444799, LogLevel::Debug, "t", "m"),
            "[2099-12-31][23:59:59][t][DEBUG] m\n");
  // The year keeps four digits, with a sign outside 0 to 9999, as in the diagnostic header.
  EXPECT_EQ(format_log_line(-59011459200, LogLevel::Info, "t", "m"),
            "[0100-01-01][00:00:00][t][INFO] m\n");
  EXPECT_EQ(format_log_line(253402300800, LogLevel::Info, "t", "m"),
            "[+10000-01-01][00:00:00][t][INFO] m\n");
  EXPECT_EQ(log_level_word(LogLevel::Warn), "WARN");
}

TEST(LogFile, EveryLevelReachesStandardOutputAndTheFile) {
  TempDir dir;
  // None of these three nested directories exists yet, so starting the log has to create the whole
  // chain.
  const auto log_dir = dir.path() / "data" / "app.id" / "logs";
  ASSERT_TRUE(start_log_file(log_dir, "Velmoria.log"));
  ::testing::internal::CaptureStdout();
  log_error(TARGET, "e");
  log_warn(TARGET, "w");
  log_info("velmoria_lib::audio", "i");
  log_debug(TARGET, "d");
  log_trace(TARGET, "t");
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string file = read_file(log_dir / "Velmoria.log");
  EXPECT_EQ(out, file);
  // The line breaks inside the raw string are part of the pattern, and regex_match() must consume
  // the whole file, so an extra, missing or reordered line fails.
  const std::regex expected(
      R"(\[\d{4}-\d\d-\d\d\]\[\d\d:\d\d:\d\d\]\[velmoria_lib\]\[ERROR\] e
\[[-\d]+\]\[[:\d]+\]\[velmoria_lib\]\[WARN\] w
\[[-\d]+\]\[[:\d]+\]\[velmoria_lib::audio\]\[INFO\] i
\[[-\d]+\]\[[:\d]+\]\[velmoria_lib\]\[DEBUG\] d
\[[-\d]+\]\[[:\d]+\]\[velmoria_lib\]\[TRACE\] t
)");
  EXPECT_TRUE(std::regex_match(file, expected)) << file;
}

// Every line in this test has the same length, so sizes can be planned exactly.
class LogFileSize : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return dir_.path() / "Velmoria.log"; }
  // Time 0 can stand in for the real time because date and time have a fixed width for four-digit
  // years; only the message changes the length.
  static std::size_t line_size(const std::string& message) {
    return format_log_line(0, LogLevel::Info, TARGET, message).size();
  }
  // Call this once per test: gtest allows a single capture of standard output at a time, and
  // TearDown() ends the one begun here.
  void start() {
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(start_log_file(dir_.path(), "Velmoria.log"));
  }
  void log(const std::string& message) { log_info(TARGET, message); }
  void TearDown() override { (void)::testing::internal::GetCapturedStdout(); }

  TempDir dir_;
};

// At start a file of exactly the limit already counts as full, even though a running log may fill
// the file to that same size.
TEST_F(LogFileSize, FullFileFoundAtStartIsBegunAfresh) {
  write_file(file(), std::string(LOG_FILE_MAX_BYTES, 'x'));
  start();
  EXPECT_EQ(std::filesystem::file_size(file()), 0u);
  log("first");
  EXPECT_EQ(read_file(file()).find("x"), std::string::npos);
  EXPECT_EQ(std::filesystem::file_size(file()), line_size("first"));
}

TEST_F(LogFileSize, FileJustBelowTheLimitIsKeptAtStart) {
  write_file(file(), std::string(LOG_FILE_MAX_BYTES - 1, 'x'));
  start();
  EXPECT_EQ(std::filesystem::file_size(file()), LOG_FILE_MAX_BYTES - 1);
  // One byte is left, so the line does not fit and replaces the filler instead of following it.
  log("next");  // would pass the limit
  EXPECT_EQ(std::filesystem::file_size(file()), line_size("next"));
}

// The limit is inclusive while logging: limit - line + line equals the limit, so "m" is appended
// and the filler survives. The next line, "n", is over and starts the file again.
TEST_F(LogFileSize, LineThatReachesTheLimitExactlyIsAppended) {
  const std::size_t line = line_size("m");
  write_file(file(), std::string(LOG_FILE_MAX_BYTES - line, 'x'));
  start();
  log("m");
  EXPECT_EQ(std::filesystem::file_size(file()), LOG_FILE_MAX_BYTES);
  EXPECT_EQ(read_file(file()).substr(0, 1), "x");
  log("n");
  const std::string after = read_file(file());
  EXPECT_EQ(after.size(), line);
  EXPECT_NE(after.find("] n\n"), std::string::npos);
}

// Beginning afresh cannot make room for a line longer than the limit, so it is neither cut nor
// dropped. It leaves the file oversized, and the next line replaces it.
TEST_F(LogFileSize, OverlongLineIntoAnEmptyFileIsWrittenWhole) {
  start();
  const std::string big(LOG_FILE_MAX_BYTES + 100, 'b');
  log(big);
  EXPECT_EQ(std::filesystem::file_size(file()), line_size(big));
  log("after");
  EXPECT_EQ(std::filesystem::file_size(file()), line_size("after"));
}

TEST_F(LogFileSize, CountsBytesWrittenSinceOpening) {
  start();
  const std::string message(100, 'm');
  const std::size_t line = line_size(message);
  // Rounded down, this is the largest number of whole lines within the limit; one more would pass
  // it.
  const std::size_t fitting = LOG_FILE_MAX_BYTES / line;
  for (std::size_t i = 0; i < fitting; ++i) log(message);
  EXPECT_EQ(std::filesystem::file_size(file()), fitting * line);
  log(message);
  EXPECT_EQ(std::filesystem::file_size(file()), line);
}

// Each thread repeats its own letter, so bytes mixed from two records would not match the pattern.
// The total of 800 lines is not asserted, because reaching the limit would drop earlier ones.
TEST_F(LogFileSize, ConcurrentRecordsStayWholeLines) {
  start();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < 200; ++i) log(std::string(20, static_cast<char>('a' + t)));
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::string text = read_file(file());
  const std::regex line(
      R"(\[[-\d]+\]\[[:\d]+\]\[velmoria_lib\]\[INFO\] (a{20}|b{20}|c{20}|d{20})\n)");
  std::size_t lines = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) {
    // Each match must begin where the previous one ended; a torn line would be skipped by the
    // search and shift the position.
    EXPECT_EQ(it->position(), static_cast<std::ptrdiff_t>(lines * line_size(std::string(20, 'a'))));
    ++lines;
  }
  EXPECT_GT(lines, 0u);
  EXPECT_EQ(lines * line_size(std::string(20, 'a')), text.size());
}

TEST(LogFile, StartFailsWhenTheDirectoryCannotBeMade) {
  TempDir dir;
  // A regular file in place of a parent directory makes creation fail whatever rights the test
  // user has.
  write_file(dir.path() / "blocker", "not a directory");
  auto started = start_log_file(dir.path() / "blocker" / "logs", "Velmoria.log");
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().rfind("Failed to create log directory ", 0), 0u) << started.error();
}

}  // namespace
}  // namespace velmoria
