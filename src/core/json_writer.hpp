#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmoria {

// Builds compact JSON text in the order the calls come, with our own number forms (float32 as
// float_json writes it). Commas and colons are placed automatically; the caller keeps the
// nesting balanced.
class JsonWriter {
 public:
  JsonWriter& begin_object();
  JsonWriter& end_object();
  JsonWriter& begin_array();
  JsonWriter& end_array();
  JsonWriter& key(std::string_view name);
  JsonWriter& string(std::string_view text);
  JsonWriter& boolean(bool value);
  JsonWriter& null();
  JsonWriter& int64(std::int64_t value);
  JsonWriter& uint64(std::uint64_t value);
  JsonWriter& float32(float value);

  void reserve(std::size_t bytes) { out_.reserve(bytes); }
  std::string take() { return std::move(out_); }

 private:
  void before_value();

  std::string out_;
  bool needs_comma_ = false;
};

// The text as a JSON string literal, quotes included; ill-formed UTF-8 is replaced by U+FFFD so
// the result is always valid JSON.
std::string json_quote(std::string_view text);
void append_json_quoted(std::string& out, std::string_view text);

}  // namespace velmoria
