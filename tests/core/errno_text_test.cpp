#include "core/errno_text.hpp"

#include <cerrno>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace velmoria {
namespace {

TEST(ErrnoText, GivesTheSystemsTextForEveryValue) {
  EXPECT_EQ(errno_text(ENOENT), "No such file or directory");
  EXPECT_EQ(errno_text(EACCES), "Permission denied");
  EXPECT_EQ(errno_text(0), "Success");
  EXPECT_EQ(errno_text(99999), "Unknown error 99999");
  EXPECT_EQ(errno_text(-3), "Unknown error -3");
  // The texts the log lines and error replies carried before, from the standard library.
  for (int value = -2; value < 200; ++value) {
    EXPECT_EQ(errno_text(value), std::system_category().message(value)) << value;
  }
}

}  // namespace
}  // namespace velmoria
