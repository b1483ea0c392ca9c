/*
 * Pins the exact text built by chained JsonWriter calls and by json_quote(). The caller only
 * opens, closes and names things; the writer places commas and colons, and take() yields the
 * finished text.
 */
#include "core/json_writer.hpp"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velmoria {
namespace {

TEST(JsonWriter, NestingKeepsOrderAndPlacesSeparators) {
  JsonWriter writer;
  writer.begin_object();
  writer.key("z").int64(-5);
  writer.key("a").begin_array().uint64(std::numeric_limits<std::uint64_t>::max()).null();
  // An empty object and an empty array follow null, so a comma is due before a container just as
  // before a scalar.
  writer.begin_object().end_object().begin_array().end_array().end_array();
  writer.key("f").float32(200.0f);
  writer.key("b").boolean(false);
  writer.end_object();
  EXPECT_EQ(writer.take(),
            "{\"z\":-5,\"a\":[18446744073709551615,null,{},[]],\"f\":200.0,\"b\":false}");
}

TEST(JsonWriter, StringsAreEscapedAndAlwaysValid) {
  struct Case {
    std::string text;
    std::string json;
  };
  // Bytes below 0x20 are escaped, while 0x7f and well-formed multi-byte text pass through raw.
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
      {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
      {std::string("nul\0end", 7), "\"nul\\u0000end\""},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
      {"bad\xFF", "\"bad\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(json_quote(c.text), c.json) << c.json;
    // Whatever went in, the output parses back.
    EXPECT_TRUE(nlohmann::json::accept(c.json));
  }
}

}  // namespace
}  // namespace velmoria
