/*
 * Covers the detector's initial state, its idle timeout and the return from manual to automatic
 * detection. The clock is a lambda over a local variable, so a test moves time by assigning to it.
 */
#include "context/detector/context_detector.hpp"

#include <gtest/gtest.h>

namespace velmoria {
namespace {

TEST(ContextDetector, StartsAutomaticWithCreationTime) {
  std::int64_t now = 1000;
  ContextDetector detector([&now] { return now; });
  // Moving the clock after construction shows that the activity time was taken once, at creation.
  now = 5000;
  EXPECT_EQ(detector.last_activity_ms.get(), 1000);
  EXPECT_FALSE(detector.browser_url.get());
  EXPECT_FALSE(detector.last_detection.get());
  EXPECT_FALSE(detector.manual_override.get());
  EXPECT_TRUE(detector.auto_detect_enabled.get());
  EXPECT_EQ(detector.app_contexts.get().size(), 145u);
}

TEST(ContextDetector, IdleTimeoutBoundary) {
  struct Case {
    std::int64_t elapsed;
    bool idle;
  };
  // A clock set back (negative elapsed) counts as within the timeout.
  const Case cases[] = {{0, false}, {300000, false}, {300001, true}, {-86400000, false}};
  for (const Case& c : cases) {
    std::int64_t now = 1'700'000'000'000;
    ContextDetector detector([&now] { return now; });
    now += c.elapsed;
    EXPECT_EQ(idle_timeout_passed(detector), c.idle) << c.elapsed;
    EXPECT_EQ(detector.last_activity_ms.get(), 1'700'000'000'000) << "the test only reads";
  }
}

TEST(ContextDetector, ResumeDetectionClearsOverride) {
  ContextDetector detector;
  // Both fields are first moved away from their defaults, otherwise the checks below would pass
  // without any reset.
  detector.manual_override.set(ContextType::Relaxation);
  detector.auto_detect_enabled.set(false);
  resume_detection(detector);
  EXPECT_FALSE(detector.manual_override.get());
  EXPECT_TRUE(detector.auto_detect_enabled.get());
}

}  // namespace
}  // namespace velmoria
