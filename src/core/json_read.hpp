#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace velmoria {

// What was found, as the reader's messages name it: string "x", integer `5`,
// floating point `1.5`, boolean `true`, unit value, sequence, map.
std::string describe_json_value(const nlohmann::json& value);

// "invalid type: {found}, expected {expected}"
std::string invalid_type_text(const nlohmann::json& found, std::string_view expected);

// Expected parts of the number readers.
inline constexpr std::string_view EXPECTED_INT64 = "i64";
inline constexpr std::string_view EXPECTED_FLOAT32 = "f32";

Result<std::string> read_json_string(const nlohmann::json& value);
Result<bool> read_json_bool(const nlohmann::json& value);
// Any JSON number, as the nearest 32-bit float; beyond the float range it becomes the signed
// infinity.
Result<float> read_json_float32(const nlohmann::json& value);
// A JSON integer (no fraction, no exponent) within the signed 64-bit range.
Result<std::int64_t> read_json_int64(const nlohmann::json& value);

}  // namespace velmoria
