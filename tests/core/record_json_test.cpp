/*
 * Checks both directions between records and JSON. Writing is compared as exact text, so member
 * order, number form and nulls are all fixed. Reading goes from a parsed value through scalar
 * readers to whole records, which may come as objects or as arrays, and each failure is compared
 * word for word. describe_json_value() supplies the wording for the value found, which is why its
 * table comes before the readers' error texts.
 */
#include "core/record_json.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/json_read.hpp"

namespace velmoria {
namespace {

using nlohmann::json;

TEST(RecordJson, WritesMembersInDeclarationOrder) {
  DetectionResult detection{ContextType::PassiveWatch, "mpv", "Film \"x\"", std::nullopt,
                            1767225600123};
  EXPECT_EQ(detection_result_json(detection),
            "{\"context_type\":\"PassiveWatch\",\"app_name\":\"mpv\",\"window_title\":"
            "\"Film \\\"x\\\"\",\"url\":null,\"detected_at\":1767225600123}");
  // The same record with an address set: the member changes from null to a quoted string instead
  // of appearing only when present.
  detection.url = "https://a.b/";
  EXPECT_NE(detection_result_json(detection).find("\"url\":\"https://a.b/\""), std::string::npos);

  // A default-constructed record is used, so this also pins the default preferences; changing a
  // default means changing this text.
  EXPECT_EQ(user_prefs_json(UserPrefs{}),
            "{\"volume\":0.025,\"carrier_frequency\":200.0,\"detection_interval_secs\":3,"
            "\"auto_start\":true,\"minimize_to_tray\":true,\"telemetry_opt_in\":false,"
            "\"safety_warning_accepted\":false,\"onboarding_completed\":false}");

  ContextMapping mapping{7, "code", "app", "Coding", "Beta", 15.0f, true};
  // A mapping without an id still writes the member, as null, so both objects have the same set of
  // names.
  ContextMapping unnumbered{std::nullopt, "vim", "title", "Writing", "Alpha", 10.5f, false};
  EXPECT_EQ(context_mappings_json({mapping, unnumbered}),
            "[{\"id\":7,\"pattern\":\"code\",\"pattern_type\":\"app\",\"context_type\":"
            "\"Coding\",\"beat_type\":\"Beta\",\"beat_frequency\":15.0,\"enabled\":true},"
            "{\"id\":null,\"pattern\":\"vim\",\"pattern_type\":\"title\",\"context_type\":"
            "\"Writing\",\"beat_type\":\"Alpha\",\"beat_frequency\":10.5,\"enabled\":false}]");
  EXPECT_EQ(context_mappings_json({}), "[]");
  // Infinity has no JSON number, so the member becomes null and the output still parses.
  mapping.beat_frequency = std::numeric_limits<float>::infinity();
  EXPECT_NE(context_mapping_json(mapping).find("\"beat_frequency\":null"), std::string::npos);
}

TEST(RecordJson, DescribesFoundValues) {
  struct Case {
    const char* json_text;
    const char* described;
  };
  // Strings are shown quoted and escaped, scalars in backticks, and containers by kind alone.
  // Numbers are shown by value and not by source text, so 1e3 appears as 1000.0.
  const Case cases[] = {
      {R"("x")", "string \"x\""},
      {R"("a\"b\n")", "string \"a\\\"b\\n\""},
      {"5", "integer `5`"},
      {"-5", "integer `-5`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"1.5", "floating point `1.5`"},
      {"1.0", "floating point `1.0`"},
      {"1e3", "floating point `1000.0`"},
      {"true", "boolean `true`"},
      {"null", "unit value"},
      {"[1]", "sequence"},
      {"{}", "map"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe_json_value(json::parse(c.json_text)), c.described) << c.json_text;
  }
}

TEST(RecordJson, ScalarReaders) {
  EXPECT_EQ(read_json_int64(json::parse("-9223372036854775808")).value(),
            std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(read_json_int64(json::parse("9223372036854775807")).value(),
            std::numeric_limits<std::int64_t>::max());
  // One above the largest signed 64-bit value. It is still an integer, so the message says invalid
  // value, while input of another kind gets invalid type.
  EXPECT_EQ(read_json_int64(json::parse("9223372036854775808")).error(),
            "invalid value: integer `9223372036854775808`, expected i64");
  // The kind decides, not the value: 1.0 and 1e2 are whole numbers but were parsed as floating
  // point, so they are refused.
  EXPECT_EQ(read_json_int64(json::parse("1.0")).error(),
            "invalid type: floating point `1.0`, expected i64");
  EXPECT_EQ(read_json_int64(json::parse("1e2")).error(),
            "invalid type: floating point `100.0`, expected i64");
  EXPECT_EQ(read_json_int64(json::parse("\"1\"")).error(),
            "invalid type: string \"1\", expected i64");

  // The float reader is more lenient than the integer one and accepts an integer too.
  EXPECT_EQ(read_json_float32(json::parse("15")).value(), 15.0f);
  EXPECT_EQ(read_json_float32(json::parse("0.1")).value(), 0.1f);
  // A magnitude beyond the float range is not an error; it becomes infinity with the sign kept.
  EXPECT_EQ(read_json_float32(json::parse("1e300")).value(),
            std::numeric_limits<float>::infinity());
  EXPECT_EQ(read_json_float32(json::parse("-1e300")).value(),
            -std::numeric_limits<float>::infinity());
  // 16777217 is 2^24 + 1, midway between two neighbouring floats, and rounds to the even one,
  // 16777216.
  EXPECT_EQ(read_json_float32(json::parse("16777217")).value(), 16777216.0f);
  EXPECT_EQ(read_json_float32(json::parse("null")).error(),
            "invalid type: unit value, expected f32");

  // Nothing is coerced: 1 does not count as true, and only a real boolean is accepted.
  EXPECT_EQ(read_json_bool(json::parse("1")).error(),
            "invalid type: integer `1`, expected a boolean");
  EXPECT_EQ(read_json_string(json::parse("[]")).error(),
            "invalid type: sequence, expected a string");
  EXPECT_EQ(read_json_string(json::parse("\" As Is \"")).value(), " As Is ");
}

TEST(RecordJson, ReadsContextMappingObjects) {
  const auto read = [](const char* text) { return read_context_mapping(json::parse(text)); };
  // The closing brace is left off so that each case can append its own members. The unknown
  // context type is deliberate: it is kept as plain text and not checked against the known names.
  const char* base = R"({"pattern":"code","pattern_type":"app","context_type":"NoSuchContext",)"
                     R"("beat_type":"Beta","beat_frequency":15,"enabled":true)";

  auto without_id = read((std::string(base) + "}").c_str());
  ASSERT_TRUE(without_id) << without_id.error();
  EXPECT_FALSE(without_id->id);
  EXPECT_EQ(without_id->context_type, "NoSuchContext");
  EXPECT_EQ(without_id->beat_frequency, 15.0f);
  EXPECT_TRUE(without_id->enabled);

  // An explicit null id means the same as an absent one.
  auto null_id = read((std::string(base) + R"(,"id":null})").c_str());
  ASSERT_TRUE(null_id);
  EXPECT_FALSE(null_id->id);

  // Unknown members are skipped whatever they hold; a repeated member keeps its last value.
  auto extra =
      read((std::string(base) + R"(,"created_at":{"deep":[1.5]},"id":1,"id":42,"pattern":"last"})")
               .c_str());
  ASSERT_TRUE(extra) << extra.error();
  // The id appears as 1 and then 42, and the later pattern replaces "code" from the base text.
  EXPECT_EQ(extra->id, 42);
  EXPECT_EQ(extra->pattern, "last");

  struct Failing {
    const char* text;
    const char* error;
  };
  // Wrong members are reported in the sorted key order of nlohmann::json, missing ones in
  // declaration order. With only pattern and beat_type given, the error names pattern_type,
  // although beat_frequency sorts before it.
  const Failing failing[] = {
      // Both members are wrong; beat_frequency comes first in key order.
      {R"({"enabled":1,"beat_frequency":"15","pattern":"p","pattern_type":"app",)"
       R"("context_type":"Coding","beat_type":"Beta"})",
       "invalid type: string \"15\", expected f32"},
      {R"({"enabled":1,"beat_frequency":15,"pattern":"p","pattern_type":"app",)"
       R"("context_type":"Coding","beat_type":"Beta"})",
       "invalid type: integer `1`, expected a boolean"},
      // A bad member fails even when a required one is missing too.
      {R"({"id":"seven"})", "invalid type: string \"seven\", expected i64"},
      {R"({"pattern":"p","beat_type":"Beta"})", "missing field `pattern_type`"},
      {R"({})", "missing field `pattern`"},
      {R"("mapping")", "invalid type: string \"mapping\", expected struct ContextMapping"},
      {"null", "invalid type: unit value, expected struct ContextMapping"},
      {"3", "invalid type: integer `3`, expected struct ContextMapping"},
  };
  for (const Failing& f : failing) {
    auto result = read(f.text);
    // Stops before error() is called on a result that holds a value.
    ASSERT_FALSE(result) << f.text;
    EXPECT_EQ(result.error(), f.error) << f.text;
  }
}

TEST(RecordJson, ReadsUsageLogs) {
  const auto read = [](const char* text) { return read_usage_log(json::parse(text)); };

  // The same record in both accepted forms. The array has no names, so its elements must follow
  // declaration order, with null in the first place for a missing id.
  auto object = read(R"({"id":9,"context_type":"Coding","beat_type":"Beta","app_name":"code",)"
                     R"("duration_secs":60,"timestamp":1767225600})");
  auto array = read(R"([null,"Coding","Beta","code",60,1767225600])");
  ASSERT_TRUE(object) << object.error();
  ASSERT_TRUE(array) << array.error();
  EXPECT_EQ(object->id, 9);
  EXPECT_FALSE(array->id);
  // One set of checks for both forms, so that they cannot drift apart; only the id differs and is
  // checked above.
  for (const UsageLog& log : {*object, *array}) {
    EXPECT_EQ(log.context_type, "Coding");
    EXPECT_EQ(log.beat_type, "Beta");
    EXPECT_EQ(log.app_name, "code");
    EXPECT_EQ(log.duration_secs, 60);
    EXPECT_EQ(log.timestamp, 1767225600);
  }

  struct Failing {
    const char* text;
    const char* error;
  };
  // A short array is reported with the struct's name and element count, an overlong one with a
  // different text. The overlong case holds six good elements first, so only the seventh is at
  // fault.
  const Failing failing[] = {
      {R"({"context_type":"C","beat_type":"B","app_name":"a","duration_secs":1.0,)"
       R"("timestamp":1})",
       "invalid type: floating point `1.0`, expected i64"},
      {R"({"context_type":"C","beat_type":"B","app_name":"a","duration_secs":1,)"
       R"("timestamp":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"([null,"C"])", "invalid length 2, expected struct UsageLog with 6 elements"},
      {"[]", "invalid length 0, expected struct UsageLog with 6 elements"},
      {R"([null,"C","B","a",1,2,3])", "invalid length 7, expected fewer elements in array"},
      // Elements are read in order: a bad early element wins over the short length.
      {R"([null,5])", "invalid type: integer `5`, expected a string"},
      {R"({"context_type":"C","beat_type":"B","app_name":"a","duration_secs":1})",
       "missing field `timestamp`"},
      {"true", "invalid type: boolean `true`, expected struct UsageLog"},
  };
  for (const Failing& f : failing) {
    auto result = read(f.text);
    ASSERT_FALSE(result) << f.text;
    EXPECT_EQ(result.error(), f.error) << f.text;
  }

  // The six elements are all of the right type, so the missing seventh, enabled, is the only thing
  // to report. The array form demands every element.
  auto mapping_array = read_context_mapping(json::parse(R"([1,"p","app","C","B",10])"));
  ASSERT_FALSE(mapping_array);
  EXPECT_EQ(mapping_array.error(),
            "invalid length 6, expected struct ContextMapping with 7 elements");
  auto full_mapping = read_context_mapping(json::parse(R"([1,"p","app","C","B",10.5,false])"));
  ASSERT_TRUE(full_mapping) << full_mapping.error();
  EXPECT_EQ(full_mapping->beat_frequency, 10.5f);
}

}  // namespace
}  // namespace velmoria
