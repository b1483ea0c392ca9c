#include "core/number_text.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace velmoria {
namespace {

TEST(NumberText, FloatForms) {
  struct Case {
    float value;
    const char* log;
    const char* json;
  };
  const Case cases[] = {
      {200.0f, "200", "200.0"}, {0.025f, "0.025", "0.025"}, {0.0f, "0", "0.0"},
      {10.1f, "10.1", "10.1"},  {-3.5f, "-3.5", "-3.5"},    {192.5f, "192.5", "192.5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(float_text(c.value), c.log);
    EXPECT_EQ(float_json(c.value), c.json);
  }
  EXPECT_EQ(float_json(std::numeric_limits<float>::infinity()), "null");
  EXPECT_EQ(float_json(std::nanf("")), "null");
}

TEST(NumberText, FixedPrecision) {
  EXPECT_EQ(fixed_text(0.025f, 3), "0.025");
  EXPECT_EQ(fixed_text(200.0, 0), "200");
  EXPECT_EQ(fixed_text(1.0 / 3.0, 3), "0.333");
}

}  // namespace
}  // namespace velmoria
