#include "commands/command_args.hpp"

#include <variant>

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

std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view cause) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += cause;
  return text;
}

Result<const nlohmann::json*> find_arg(const InvokeMessage& message, std::string_view key) {
  const auto* payload = std::get_if<nlohmann::json>(&message.payload);
  if (payload == nullptr) {
    std::string cause = "command " + message.command + " expected a value for key ";
    cause += key;
    cause += " but the IPC call used a bytes payload";
    return failure(invalid_args_text(key, message.command, cause));
  }
  if (payload->is_object()) {
    auto member = payload->find(key);
    if (member != payload->end()) return &*member;
  }
  std::string cause = "command " + message.command + " missing required key ";
  cause += key;
  return failure(invalid_args_text(key, message.command, cause));
}

}  // namespace velmoria
