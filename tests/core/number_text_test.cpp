/*
 * Checks how floats become text for logs and for JSON, and that either text leads back to the same
 * float. The two helpers parse the text again, the log form with std::from_chars and the JSON form
 * with nlohmann::json and read_json_float32(). The tests then compare bit patterns, first for
 * chosen edge values and then for a sweep over the whole range.
 */
#include "core/number_text.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/json_read.hpp"

namespace velmoria {
namespace {

using Limits = std::numeric_limits<float>;

// The float a log text reads back as.
float log_read_back(const std::string& text) {
  // Starting from NaN keeps a failed parse from passing as a real value such as zero.
  float value = std::nanf("");
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
  return value;
}

// The float a JSON text reads back as through the reader the commands use.
float json_read_back(const std::string& text) {
  const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  // JSON text must carry a point or an exponent, or the parser would take it for an integer; this
  // is why 200 is written 200.0.
  EXPECT_TRUE(parsed.is_number_float()) << text;
  const Result<float> value = read_json_float32(parsed);
  EXPECT_TRUE(value) << text;
  return value.value_or(std::nanf(""));
}

TEST(NumberText, FloatForms) {
  struct Case {
    float value;
    std::string log;
    std::string json;
  };
  const std::string zeros37(37, '0');
  // Log text spells out all digits and has no exponent. JSON text changes to an exponent for very
  // large and very small values: 1e12 and 1e-6 are still written out, 1e13 and 1e-7 are not.
  const Case cases[] = {
      {200.0f, "200", "200.0"},
      {0.025f, "0.025", "0.025"},
      {0.0f, "0", "0.0"},
      {-0.0f, "-0", "-0.0"},
      {10.1f, "10.1", "10.1"},
      {-3.5f, "-3.5", "-3.5"},
      {192.5f, "192.5", "192.5"},
      // Whole values past the exact digits: the shortest digits, then zeros.
      {123456789.0f, "123456790", "123456790.0"},
      {1e12f, "1000000000000", "1000000000000.0"},
      {1e13f, "10000000000000", "1e13"},
      {1e-6f, "0.000001", "0.000001"},
      {1e-7f, "0.0000001", "1e-7"},
      {Limits::max(), "340282350000000000000000000000000000000", "3.4028235e38"},
      {Limits::lowest(), "-340282350000000000000000000000000000000", "-3.4028235e38"},
      {Limits::min(), "0." + zeros37 + "11754944", "1.1754944e-38"},
      {-Limits::min(), "-0." + zeros37 + "11754944", "-1.1754944e-38"},
      {1e-40f, "0." + std::string(39, '0') + "1", "1e-40"},
      {Limits::denorm_min(), "0." + std::string(44, '0') + "1", "1e-45"},
      {-Limits::denorm_min(), "-0." + std::string(44, '0') + "1", "-1e-45"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(float_text(c.value), c.log);
    EXPECT_EQ(float_json(c.value), c.json);
    // Comparing bits tells -0.0 from 0.0, which == treats as equal.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(log_read_back(c.log)),
              std::bit_cast<std::uint32_t>(c.value));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(json_read_back(c.json)),
              std::bit_cast<std::uint32_t>(c.value));
  }
  EXPECT_EQ(float_text(Limits::infinity()), "inf");
  EXPECT_EQ(float_text(-Limits::infinity()), "-inf");
  EXPECT_EQ(float_text(Limits::quiet_NaN()), "NaN");
  // JSON has no number for infinity or NaN, so null stands in and the value cannot be read back.
  EXPECT_EQ(float_json(Limits::infinity()), "null");
  EXPECT_EQ(float_json(std::nanf("")), "null");
}

// Floats spread over every exponent and sign: each text is a valid number that reads back as
// the same float.
TEST(NumberText, EveryMagnitudeReadsBack) {
  // The step of 0x10001 raises both 16-bit halves together, giving 0x00000000, 0x00010001 and so
  // on up to 0xFFFFFFFF, 65536 values in all. The counter needs 64 bits: a 32-bit one could never
  // exceed the bound and the loop would not end.
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 0x10001u) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (!std::isfinite(value)) continue;
    const std::string log = float_text(value);
    const std::string json = float_json(value);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(log_read_back(log)), static_cast<std::uint32_t>(bits))
        << log;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(json_read_back(json)), static_cast<std::uint32_t>(bits))
        << json;
    ASSERT_EQ(log.find('e'), std::string::npos) << log;
  }
}

// The last argument is the number of decimals, and 0 drops the point as well.
TEST(NumberText, FixedPrecision) {
  EXPECT_EQ(fixed_text(0.025f, 3), "0.025");
  EXPECT_EQ(fixed_text(200.0, 0), "200");
  EXPECT_EQ(fixed_text(1.0 / 3.0, 3), "0.333");
}

}  // namespace
}  // namespace velmoria
