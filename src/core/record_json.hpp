#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json_writer.hpp"
#include "core/result.hpp"
#include "core/types.hpp"

namespace velmoria {

// JSON forms of the shared records: members in declaration order, no spaces.
void write_detection_result(JsonWriter& writer, const DetectionResult& detection);
void write_context_mapping(JsonWriter& writer, const ContextMapping& mapping);
void write_user_prefs(JsonWriter& writer, const UserPrefs& prefs);

std::string detection_result_json(const DetectionResult& detection);
std::string context_mapping_json(const ContextMapping& mapping);
std::string context_mappings_json(const std::vector<ContextMapping>& mappings);
std::string user_prefs_json(const UserPrefs& prefs);

// A record from a JSON object (members by name, unknown ones skipped) or a JSON array
// (members in declaration order). The text says what was wrong, in the reader's wording.
Result<ContextMapping> read_context_mapping(const nlohmann::json& value);
Result<UsageLog> read_usage_log(const nlohmann::json& value);

}  // namespace velmoria
