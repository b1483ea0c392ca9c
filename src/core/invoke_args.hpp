#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/invoke.hpp"
#include "core/result.hpp"

namespace velmoria {

// "invalid args `{key}` for command `{command}`: {cause}"
std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view cause);

// The payload member under `key`, or null when it is absent or the payload is no object.
const nlohmann::json* find_payload_member(const InvokeMessage& message, std::string_view key);

// The payload member under `key`, or the texts for an absent key or a bytes payload, wrapped in
// "invalid args" with `command` as the texts name the command.
Result<const nlohmann::json*> required_member(const InvokeMessage& message, std::string_view key,
                                              std::string_view command);

}  // namespace velmoria
