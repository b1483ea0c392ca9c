#include "core/record_json.hpp"

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

#include "core/json_read.hpp"

namespace velmoria {
namespace {

// Room for a typical mapping object, so the text is not regrown member by member.
constexpr std::size_t MAPPING_JSON_GUESS = 192;

// How one member of a record is read from its JSON value.
template <typename Record>
struct MemberReader {
  std::string_view name;
  bool required;
  std::function<Result<void>(const nlohmann::json&, Record&)> read;
};

template <typename Record, typename Value>
MemberReader<Record> member(std::string_view name, Value Record::*field,
                            Result<Value> (*reader)(const nlohmann::json&)) {
  return {name, true, [field, reader](const nlohmann::json& json, Record& record) -> Result<void> {
            auto value = reader(json);
            if (!value) return failure(std::move(value.error()));
            record.*field = std::move(*value);
            return {};
          }};
}

template <typename Record>
MemberReader<Record> optional_id(std::optional<std::int64_t> Record::*field) {
  return {"id", false, [field](const nlohmann::json& json, Record& record) -> Result<void> {
            if (json.is_null()) {
              record.*field = std::nullopt;
              return {};
            }
            auto value = read_json_int64(json);
            if (!value) return failure(std::move(value.error()));
            record.*field = *value;
            return {};
          }};
}

template <typename Record, std::size_t N>
Result<Record> read_record(const nlohmann::json& value, std::string_view record_name,
                           const std::array<MemberReader<Record>, N>& members) {
  Record record;
  if (value.is_array()) {
    const std::size_t count = value.size();
    for (std::size_t i = 0; i < N; ++i) {
      if (i >= count) {
        return failure("invalid length " + std::to_string(count) + ", expected struct " +
                       std::string(record_name) + " with " + std::to_string(N) + " elements");
      }
      if (auto read = members[i].read(value[i], record); !read) return failure(read.error());
    }
    if (count > N) {
      return failure("invalid length " + std::to_string(count) +
                     ", expected fewer elements in array");
    }
    return record;
  }
  if (!value.is_object()) {
    return failure(invalid_type_text(value, "struct " + std::string(record_name)));
  }
  std::array<bool, N> seen{};
  // The object keeps its keys sorted, so this walks them in ascending byte order.
  for (const auto& [key, member_value] : value.items()) {
    for (std::size_t i = 0; i < N; ++i) {
      if (members[i].name != key) continue;
      if (auto read = members[i].read(member_value, record); !read) {
        return failure(read.error());
      }
      seen[i] = true;
      break;
    }
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (members[i].required && !seen[i]) {
      return failure("missing field `" + std::string(members[i].name) + "`");
    }
  }
  return record;
}

}  // namespace

void write_detection_result(JsonWriter& writer, const DetectionResult& detection) {
  writer.begin_object();
  writer.key("context_type").string(context_type_name(detection.context_type));
  writer.key("app_name").string(detection.app_name);
  writer.key("window_title").string(detection.window_title);
  writer.key("url");
  if (detection.url) {
    writer.string(*detection.url);
  } else {
    writer.null();
  }
  writer.key("detected_at").int64(detection.detected_at);
  writer.end_object();
}

void write_context_mapping(JsonWriter& writer, const ContextMapping& mapping) {
  writer.begin_object();
  writer.key("id");
  if (mapping.id) {
    writer.int64(*mapping.id);
  } else {
    writer.null();
  }
  writer.key("pattern").string(mapping.pattern);
  writer.key("pattern_type").string(mapping.pattern_type);
  writer.key("context_type").string(mapping.context_type);
  writer.key("beat_type").string(mapping.beat_type);
  writer.key("beat_frequency").float32(mapping.beat_frequency);
  writer.key("enabled").boolean(mapping.enabled);
  writer.end_object();
}

void write_user_prefs(JsonWriter& writer, const UserPrefs& prefs) {
  writer.begin_object();
  writer.key("volume").float32(prefs.volume);
  writer.key("carrier_frequency").float32(prefs.carrier_frequency);
  writer.key("detection_interval_secs").uint64(prefs.detection_interval_secs);
  writer.key("auto_start").boolean(prefs.auto_start);
  writer.key("minimize_to_tray").boolean(prefs.minimize_to_tray);
  writer.key("telemetry_opt_in").boolean(prefs.telemetry_opt_in);
  writer.key("safety_warning_accepted").boolean(prefs.safety_warning_accepted);
  writer.key("onboarding_completed").boolean(prefs.onboarding_completed);
  writer.end_object();
}

std::string detection_result_json(const DetectionResult& detection) {
  JsonWriter writer;
  write_detection_result(writer, detection);
  return writer.take();
}

std::string context_mapping_json(const ContextMapping& mapping) {
  JsonWriter writer;
  writer.reserve(MAPPING_JSON_GUESS);
  write_context_mapping(writer, mapping);
  return writer.take();
}

std::string context_mappings_json(const std::vector<ContextMapping>& mappings) {
  JsonWriter writer;
  writer.reserve(2 + mappings.size() * MAPPING_JSON_GUESS);
  writer.begin_array();
  for (const ContextMapping& mapping : mappings) write_context_mapping(writer, mapping);
  writer.end_array();
  return writer.take();
}

std::string user_prefs_json(const UserPrefs& prefs) {
  JsonWriter writer;
  write_user_prefs(writer, prefs);
  return writer.take();
}

Result<ContextMapping> read_context_mapping(const nlohmann::json& value) {
  static const std::array<MemberReader<ContextMapping>, 7> members = {
      optional_id(&ContextMapping::id),
      member("pattern", &ContextMapping::pattern, read_json_string),
      member("pattern_type", &ContextMapping::pattern_type, read_json_string),
      member("context_type", &ContextMapping::context_type, read_json_string),
      member("beat_type", &ContextMapping::beat_type, read_json_string),
      member("beat_frequency", &ContextMapping::beat_frequency, read_json_float32),
      member("enabled", &ContextMapping::enabled, read_json_bool),
  };
  return read_record(value, "ContextMapping", members);
}

Result<UsageLog> read_usage_log(const nlohmann::json& value) {
  static const std::array<MemberReader<UsageLog>, 6> members = {
      optional_id(&UsageLog::id),
      member("context_type", &UsageLog::context_type, read_json_string),
      member("beat_type", &UsageLog::beat_type, read_json_string),
      member("app_name", &UsageLog::app_name, read_json_string),
      member("duration_secs", &UsageLog::duration_secs, read_json_int64),
      member("timestamp", &UsageLog::timestamp, read_json_int64),
  };
  return read_record(value, "UsageLog", members);
}

}  // namespace velmoria
