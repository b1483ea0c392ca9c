/*
 * Declares one overload for each kind of command result, so the argument's type alone picks how an
 * answer is written as JSON.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/safety_state.hpp"
#include "commands/session_info.hpp"
#include "commands/status_response.hpp"
#include "core/types.hpp"
#include "storage/usage_total.hpp"

namespace velmoria {

// The JSON text a successful command answers with.
std::string reply_json(bool value);
// A plain int converts equally well to bool and to this type, so the call would be ambiguous; pass
// a std::uint16_t.
std::string reply_json(std::uint16_t value);
std::string reply_json(const std::string& text);
// A literal would otherwise be answered as a boolean.
std::string reply_json(const char* text) = delete;
std::string reply_json(const std::optional<std::string>& text);
std::string reply_json(const StatusResponse& status);
std::string reply_json(const DetectionResult& detection);
std::string reply_json(const UserPrefs& prefs);
std::string reply_json(const std::vector<ContextMapping>& mappings);
std::string reply_json(const std::vector<UsageTotal>& totals);
std::string reply_json(const SessionInfo& session);
std::string reply_json(const SafetyStatus& status);
std::string reply_json(const SafetyAck& ack);

}  // namespace velmoria
