/*
 * Checks that TRY unwraps a successful Result and otherwise returns its failure from the enclosing
 * function. Small functions that succeed or fail on request are chained, and a list of steps
 * reached shows where execution stopped.
 */
#include "core/result.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmoria {
namespace {

Result<int> number(bool ok) {
  if (!ok) return failure("no number");
  return 41;
}

Result<void> step(bool ok, std::vector<std::string>& done) {
  if (!ok) return failure("step failed");
  done.push_back("step");
  return {};
}

// A caller of another result type: the failure's text passes unchanged, and nothing after the
// failing TRY runs.
Result<std::string> both(bool number_ok, bool step_ok, std::vector<std::string>& done) {
  // On failure TRY leaves both() here, carrying the text from a Result<int> into a
  // Result<std::string>.
  const int value = TRY(number(number_ok));
  done.push_back("number");
  // A Result<void> has no value to take, so TRY stands as a statement of its own.
  TRY(step(step_ok, done));
  done.push_back("after");
  return std::to_string(value + 1);
}

TEST(Try, GivesTheValueOrReturnsTheFailure) {
  struct Case {
    bool number_ok, step_ok;
    Result<std::string> expected;
    std::vector<std::string> done;
  };
  const std::vector<Case> cases = {
      {true, true, std::string("42"), {"number", "step", "after"}},
      {false, true, failure("no number"), {}},
      {true, false, failure("step failed"), {"number"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> done;
    EXPECT_EQ(both(c.number_ok, c.step_ok, done), c.expected);
    EXPECT_EQ(done, c.done);
  }
}

Result<std::unique_ptr<int>> boxed() {
  return std::make_unique<int>(7);
}

Result<int> unboxed() {
  // unique_ptr cannot be copied, so this compiles only if TRY moves the value out.
  const std::unique_ptr<int> box = TRY(boxed());
  return *box;
}

TEST(Try, MovesAValueThatCannotBeCopied) {
  EXPECT_EQ(unboxed(), 7);
}

}  // namespace
}  // namespace velmoria
