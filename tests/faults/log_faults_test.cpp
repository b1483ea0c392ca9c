#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/diag_log.hpp"
#include "core/log.hpp"
#include "fault_support.hpp"
#include "support/temp_dir.hpp"

namespace velmoria::testing {
namespace {

constexpr std::string_view TARGET = "velmoria_lib";

TEST(LogFaults, RecordsGoOnReachingStandardOutputWhenTheLogDirectoryGoes) {
  TempDir root;
  const std::filesystem::path logs = root.path() / "logs";
  ASSERT_TRUE(start_log_file(logs, "Velmoria.log"));
  log_info(TARGET, "before");

  ::testing::internal::CaptureStdout();
  std::filesystem::remove_all(logs);
  // Far past the file's size limit, so the facility starts its file afresh in a directory that
  // is gone, and then where a plain file stands in the directory's place.
  const std::string padding(300, 'x');
  for (int i = 0; i < 400; ++i) {
    if (i == 200) write_file(logs, "not a directory");
    log_info(TARGET, "record " + std::to_string(i) + " " + padding);
  }
  const std::string out = ::testing::internal::GetCapturedStdout();

  for (int i = 0; i < 400; ++i) {
    EXPECT_NE(out.find("[velmoria_lib][INFO] record " + std::to_string(i) + " "), std::string::npos)
        << i;
  }
  EXPECT_EQ(read_file(logs), "not a directory");
}

TEST(LogFaults, DiagnosticLinesSurviveTheirDirectoryGoingAndComeBackWithIt) {
  const std::filesystem::path& dir = diag_data_dir();
  const std::filesystem::path file = dir / "velmoria-diag.log";

  ::testing::internal::CaptureStderr();
  std::filesystem::remove_all(dir);
  diag_log("while gone");
  std::filesystem::create_directories(dir);
  diag_log("back again");
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(err, "[velmoria:audio] while gone\n[velmoria:audio] back again\n");
  EXPECT_EQ(read_file(file), "[velmoria:audio] back again\n");
}

}  // namespace
}  // namespace velmoria::testing
