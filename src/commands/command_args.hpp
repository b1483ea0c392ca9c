#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/invoke.hpp"
#include "core/invoke_args.hpp"
#include "core/result.hpp"
#include "core/types.hpp"

namespace velmoria {

// The argument types a command can ask for, each read from its payload member.
Result<std::string> decode_arg(const nlohmann::json& value, std::string* type_tag);
Result<bool> decode_arg(const nlohmann::json& value, bool* type_tag);
Result<float> decode_arg(const nlohmann::json& value, float* type_tag);
Result<std::int64_t> decode_arg(const nlohmann::json& value, std::int64_t* type_tag);
Result<ContextMapping> decode_arg(const nlohmann::json& value, ContextMapping* type_tag);
Result<UsageLog> decode_arg(const nlohmann::json& value, UsageLog* type_tag);

// One argument of type T under `key`, decoded, or the call's rejection text.
template <typename T>
Result<T> take_arg(const InvokeMessage& message, std::string_view key) {
  Result<const nlohmann::json*> member = required_member(message, key, message.command);
  if (!member) return failure(member.error());
  Result<T> value = decode_arg(**member, static_cast<T*>(nullptr));
  if (!value) return failure(invalid_args_text(key, message.command, value.error()));
  return value;
}

}  // namespace velmoria
