/*
 * Checks that random_nonce still delivers when getrandom is refused and that it names both causes
 * when the device is closed to it too. Each draw happens in a forked child under a system call
 * filter, and the child's answer comes back through a pipe as text for the tests to compare.
 */
#include "shell/random_nonce.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/system_call_refusal.hpp"

namespace velmoria {
namespace {

using testing::SystemCallRefusal;

// Two numbers drawn in a child process under a filter that refuses the given calls: "a b", the
// failure's text, or a note that the child never answered (it spins) or could not be restricted.
std::string draw_two_refusing(const std::vector<SystemCallRefusal>& refusals) {
  int answer[2];
  if (::pipe(answer) != 0) return "no pipe";
  // The filter cannot be lifted again, so it is put on a child and the test process stays
  // unrestricted.
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(answer[0]);
    // Stays the answer if the filter could not be installed, so that case is not taken for a
    // failed draw.
    std::string text = "the filter was refused";
    if (testing::refuse_system_calls(refusals)) {
      auto first = random_nonce();
      auto second = random_nonce();
      text = first && second ? std::to_string(*first) + " " + std::to_string(*second)
                             : (first ? second : first).error();
    }
    const bool sent =
        ::write(answer[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(answer[1]);
  pollfd ready{answer[0], POLLIN, 0};
  std::string text;
  // Bounds the wait: reading at once would block for good if the child never answered.
  if (::poll(&ready, 1, 10000) != 1) {
    text = "no answer within 10 s";
    ::kill(child, SIGKILL);
  } else {
    char buffer[512];
    // Ends when read returns 0, which needs the parent's own write end closed beforehand.
    for (ssize_t got; (got = ::read(answer[0], buffer, sizeof buffer)) > 0;)
      text.append(buffer, got);
  }
  ::close(answer[0]);
  ::waitpid(child, nullptr, 0);
  return text;
}

// "12 34" passes; "12 12" fails as a repeat, and an error text fails on its letters.
bool two_different_numbers(const std::string& text) {
  const auto blank = text.find(' ');
  return blank != std::string::npos && text.find_first_not_of("0123456789 ") == std::string::npos &&
         text.substr(0, blank) != text.substr(blank + 1);
}

TEST(RandomNonce, FallsBackToTheDeviceWhereGetrandomIsRefused) {
  const std::vector<std::vector<SystemCallRefusal>> cases = {
      {},
      {{SYS_getrandom, ENOSYS}},
      {{SYS_getrandom, EPERM}},
  };
  for (const auto& refusals : cases) {
    SCOPED_TRACE(refusals.empty() ? 0 : refusals.front().error_number);
    const std::string drawn = draw_two_refusing(refusals);
    EXPECT_TRUE(two_different_numbers(drawn)) << drawn;
  }
}

TEST(RandomNonce, FailsWithBothCausesWhenTheDeviceCannotBeOpenedEither) {
  // Opening the device goes through openat, so refusing that call closes the fallback as well.
  EXPECT_EQ(draw_two_refusing({{SYS_getrandom, ENOSYS}, {SYS_openat, EACCES}}),
            "no random numbers: getrandom: Function not implemented; /dev/urandom: Permission "
            "denied");
}

}  // namespace
}  // namespace velmoria
