#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/invoke.hpp"
#include "core/result.hpp"

namespace velmoria {

// The payload member under key, or null when it is absent (or the payload is no object).
const nlohmann::json* find_arg(const InvokeMessage& message, std::string_view key);

// Required members, failing with the shell's "invalid args `{}` for command `{}`: {}" text.
Result<std::string> string_arg(const InvokeMessage& message, std::string_view key);
Result<std::int64_t> int_arg(const InvokeMessage& message, std::string_view key);
Result<double> number_arg(const InvokeMessage& message, std::string_view key);
Result<nlohmann::json> json_arg(const InvokeMessage& message, std::string_view key);

void resolve_json(const InvokeMessage& message, const nlohmann::json& value);
void reject_text(const InvokeMessage& message, const std::string& text);

// Answers with the value or rejects with the failure's text.
void answer(const InvokeMessage& message, const Result<nlohmann::json>& result);

}  // namespace velmoria
