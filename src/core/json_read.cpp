/*
 * Converts parsed JSON values to C++ types and words the failures. Each reader checks the value's
 * type before taking it and on a mismatch names what was found through describe_json_value, so the
 * messages share one wording. The string and boolean readers accept their own type alone, while
 * the float reader takes all three number kinds.
 */
#include "core/json_read.hpp"

#include <charconv>
#include <limits>

#include "core/debug_text.hpp"

namespace velmoria {
namespace {

// Shortest round-trip digits without an exponent, always with a decimal point.
std::string double_for_message(double value) {
  // Fixed notation writes out all the zeros: 309 digits for the largest double and about 325
  // decimal places for the smallest, so 400 characters are enough.
  char buffer[400];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (error != std::errc()) return "0.0";
  std::string text(buffer, end);
  // Marks the number as floating point: to_chars writes 3.0 as 3, and this makes it 3.0 again.
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string describe_json_value(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::string:
      return "string " + debug_quoted(value.get_ref<const std::string&>());
    case Type::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Type::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Type::number_float:
      return "floating point `" + double_for_message(value.get<double>()) + "`";
    case Type::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Type::null:
    // The library's marker for a failed parse without exceptions; it is described like null.
    case Type::discarded:
      return "unit value";
    case Type::array:
      return "sequence";
    case Type::object:
      return "map";
    case Type::binary:
      return "byte array";
  }
  return "unit value";
}

std::string invalid_type_text(const nlohmann::json& found, std::string_view expected) {
  return "invalid type: " + describe_json_value(found) + ", expected " + std::string(expected);
}

Result<std::string> read_json_string(const nlohmann::json& value) {
  if (!value.is_string()) return failure(invalid_type_text(value, "a string"));
  return value.get_ref<const std::string&>();
}

Result<bool> read_json_bool(const nlohmann::json& value) {
  if (!value.is_boolean()) return failure(invalid_type_text(value, "a boolean"));
  return value.get<bool>();
}

Result<float> read_json_float32(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    // Each converts straight to float, so the rounding happens once.
    case Type::number_integer:
      return static_cast<float>(value.get<std::int64_t>());
    case Type::number_unsigned:
      return static_cast<float>(value.get<std::uint64_t>());
    case Type::number_float:
      return static_cast<float>(value.get<double>());
    default:
      return failure(invalid_type_text(value, EXPECTED_FLOAT32));
  }
}

Result<std::int64_t> read_json_int64(const nlohmann::json& value) {
  // is_number_integer is also true for unsigned values, so they are excluded here and go through
  // the range check below.
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    return value.get<std::int64_t>();
  }
  if (value.is_number_unsigned()) {
    const std::uint64_t number = value.get<std::uint64_t>();
    // 9223372036854775807 passes; 9223372036854775808 is refused, as the signed type cannot hold
    // it.
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return failure("invalid value: " + describe_json_value(value) + ", expected " +
                     std::string(EXPECTED_INT64));
    }
    return static_cast<std::int64_t>(number);
  }
  return failure(invalid_type_text(value, EXPECTED_INT64));
}

}  // namespace velmoria
