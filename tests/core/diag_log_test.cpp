/*
 * Covers the two halves of the diagnostic log: turning seconds and nanoseconds into a UTC
 * timestamp, and the behaviour of the log file over a run. The second test is one ordered sequence
 * over process-wide state. Lines go to standard error alone until init_diag_log() sets the path,
 * and to the file as well afterwards, so each step relies on the file the previous step left.
 */
#include "core/diag_log.hpp"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "core/app_identity.hpp"
#include "support/temp_dir.hpp"

namespace velmoria {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// The fraction grows in groups of three digits: 250000000 ns gives .250, 250000 ns gives .000250,
// and 1 ns needs all nine.
TEST(DiagTimeText, FractionIsAsShortAsTheNanosecondsAllow) {
  struct Case {
    std::int64_t seconds;
    std::uint32_t nanoseconds;
    const char* text;
  };
  const std::int64_t noon = 1777636800;  // 2026-05-01T12:00:00Z
  const Case cases[] = {
      {noon, 0, "2026-05-01T12:00:00Z"},
      {noon, 250000000, "2026-05-01T12:00:00.250Z"},
      {noon, 250000, "2026-05-01T12:00:00.000250Z"},
      {noon, 1, "2026-05-01T12:00:00.000000001Z"},
      {1772352309, 123456789, "2026-03-01T08:05:09.123456789Z"},
      {0, 0, "1970-01-01T00:00:00Z"},
      {-1, 0, "1969-12-31T23:59:59Z"},
      {-62167219200, 0, "0000-01-01T00:00:00Z"},
      {-62167219201, 0, "-0001-12-31T23:59:59Z"},
      {253402300800, 0, "+10000-01-01T00:00:00Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(diag_time_text(c.seconds, c.nanoseconds), c.text);
}

// The log path is set once per process, so the whole life of the log is one test.
TEST(DiagLog, LifeOfTheLogFile) {
  TempDir dir;
  const auto file = dir.path() / "velmoria-diag.log";

  ::testing::internal::CaptureStderr();
  diag_log("x");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[velmoria:audio] x\n");
  EXPECT_FALSE(std::filesystem::exists(file));

  write_file(file, "=== Velmoria v0.2.12 started at then ===\n[velmoria:audio] old run\n");
  // Clears the process-wide mask so that the mode check below sees 0666 unmasked; a common mask of
  // 022 would turn it into 0644.
  const mode_t old_mask = ::umask(0);
  init_diag_log(dir.path());
  diag_log("first");
  diag_log("two\nlines");
  const std::string text = read_file(file);
  const std::string header_start = "=== Velmoria v" + std::string(APP_VERSION) + " started at ";
  // The header must be at offset 0, which shows that the old run's text was discarded rather than
  // appended to.
  ASSERT_EQ(text.rfind(header_start, 0), 0u) << text;
  const std::size_t header_end = text.find(" ===\n");
  ASSERT_NE(header_end, std::string::npos);
  const std::string time = text.substr(header_start.size(), header_end - header_start.size());
  // The start time isn't known here, so only its shape is checked: ten characters of date, then
  // the T.
  EXPECT_EQ(time.substr(10, 1), "T");
  EXPECT_EQ(time.back(), 'Z');
  EXPECT_EQ(text.substr(header_end + 5), "[velmoria:audio] first\n[velmoria:audio] two\nlines\n");

  // Removed during the run: the next line creates the file again, without a header.
  std::filesystem::remove(file);
  diag_log("again");
  EXPECT_EQ(read_file(file), "[velmoria:audio] again\n");
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0666u);
  ::umask(old_mask);

  // A later start does not move the log.
  TempDir other;
  init_diag_log(other.path());
  ::testing::internal::CaptureStderr();
  diag_log("still here");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[velmoria:audio] still here\n");
  EXPECT_EQ(read_file(file), "[velmoria:audio] again\n[velmoria:audio] still here\n");
}

}  // namespace
}  // namespace velmoria
