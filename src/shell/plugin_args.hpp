#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/invoke.hpp"
#include "core/invoke_args.hpp"
#include "core/result.hpp"

namespace velmoria {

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
