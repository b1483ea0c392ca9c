/*
 * Ties each argument type of the command table to the JSON reader that checks and converts it. A
 * reader's error passes through unchanged, and take_arg adds the key and the command name.
 */
#include "commands/command_args.hpp"

#include "core/json_read.hpp"
#include "core/record_json.hpp"

namespace velmoria {

template <>
Result<std::string> decode_arg<std::string>(const nlohmann::json& value) {
  return read_json_string(value);
}

template <>
Result<bool> decode_arg<bool>(const nlohmann::json& value) {
  return read_json_bool(value);
}

template <>
Result<float> decode_arg<float>(const nlohmann::json& value) {
  return read_json_float32(value);
}

// Serves the `id` of delete_mapping and the `days` of get_usage_stats.
template <>
Result<std::int64_t> decode_arg<std::int64_t>(const nlohmann::json& value) {
  return read_json_int64(value);
}

template <>
Result<ContextMapping> decode_arg<ContextMapping>(const nlohmann::json& value) {
  return read_context_mapping(value);
}

template <>
Result<UsageLog> decode_arg<UsageLog>(const nlohmann::json& value) {
  return read_usage_log(value);
}

}  // namespace velmoria
