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

// One argument's value from its payload member; defined for the argument types a command can
// ask for: text, boolean, 32-bit float, 64-bit integer, ContextMapping and UsageLog.
template <typename T>
Result<T> decode_arg(const nlohmann::json& value);

template <>
Result<std::string> decode_arg<std::string>(const nlohmann::json& value);
template <>
Result<bool> decode_arg<bool>(const nlohmann::json& value);
template <>
Result<float> decode_arg<float>(const nlohmann::json& value);
template <>
Result<std::int64_t> decode_arg<std::int64_t>(const nlohmann::json& value);
template <>
Result<ContextMapping> decode_arg<ContextMapping>(const nlohmann::json& value);
template <>
Result<UsageLog> decode_arg<UsageLog>(const nlohmann::json& value);

// One argument of type T under `key`, decoded, or the call's rejection text.
template <typename T>
Result<T> take_arg(const InvokeMessage& message, std::string_view key) {
  const nlohmann::json* member = TRY(required_member(message, key, message.command));
  Result<T> value = decode_arg<T>(*member);
  if (!value) return failure(invalid_args_text(key, message.command, value.error()));
  return value;
}

}  // namespace velmoria
