#include "commands/command_args.hpp"

#include "core/json_read.hpp"
#include "core/record_json.hpp"

namespace velmoria {

Result<std::string> decode_arg(const nlohmann::json& value, std::string*) {
  return read_json_string(value);
}

Result<bool> decode_arg(const nlohmann::json& value, bool*) {
  return read_json_bool(value);
}

Result<float> decode_arg(const nlohmann::json& value, float*) {
  return read_json_float32(value);
}

Result<std::int64_t> decode_arg(const nlohmann::json& value, std::int64_t*) {
  return read_json_int64(value);
}

Result<ContextMapping> decode_arg(const nlohmann::json& value, ContextMapping*) {
  return read_context_mapping(value);
}

Result<UsageLog> decode_arg(const nlohmann::json& value, UsageLog*) {
  return read_usage_log(value);
}

}  // namespace velmoria
