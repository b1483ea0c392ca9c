/*
 * Turns the shared records into JSON text and reads two of them back. Writing pairs each record
 * with a static table of member writers, and write_record goes through that table into a
 * JsonWriter; the functions that return a string own the writer and take its text at the end.
 * Reading uses a similar table of MemberReader entries that read_record applies to either an
 * object or an array. Each table lists its members in the struct's declaration order, which the
 * array form depends on. The first failure ends a read, and its text is passed up unchanged.
 */
#include "core/record_json.hpp"

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

#include "core/json_members.hpp"
#include "core/json_read.hpp"

namespace velmoria {
namespace {

// Room for a typical mapping object, so the text is not regrown member by member.
constexpr std::size_t MAPPING_JSON_GUESS = 192;

// How one member of a record is read from its JSON value.
template <typename Record>
struct MemberReader {
  std::string_view name;
  // Consulted only for the object form; an array must supply every position, whatever this says.
  bool required;
  std::function<Result<void>(const nlohmann::json&, Record&)> read;
};

// The reader's signature ties Value to the field's type, so pairing a float field with the string
// reader does not compile.
template <typename Record, typename Value>
MemberReader<Record> member(std::string_view name, Value Record::*field,
                            Result<Value> (*reader)(const nlohmann::json&)) {
  return {name, true, [field, reader](const nlohmann::json& json, Record& record) -> Result<void> {
            record.*field = TRY(reader(json));
            return {};
          }};
}

// An absent id and an explicit null both end as nullopt: absence leaves the field's default, while
// null is handled here because the integer reader is meant for numbers.
template <typename Record>
MemberReader<Record> optional_id(std::optional<std::int64_t> Record::*field) {
  return {"id", false, [field](const nlohmann::json& json, Record& record) -> Result<void> {
            if (json.is_null()) {
              record.*field = std::nullopt;
              return {};
            }
            record.*field = TRY(read_json_int64(json));
            return {};
          }};
}

// Members are filled into a local record, so a failure halfway returns only the text and no partly
// read record reaches the caller.
template <typename Record, std::size_t N>
Result<Record> read_record(const nlohmann::json& value, std::string_view record_name,
                           const std::array<MemberReader<Record>, N>& members) {
  Record record;
  if (value.is_array()) {
    const std::size_t count = value.size();
    for (std::size_t i = 0; i < N; ++i) {
      // Length is checked position by position, so a bad early element is reported before a short
      // array is. Three valid elements for ContextMapping are read first, then i = 3 fails with
      // "invalid length 3, expected struct ContextMapping with 7 elements".
      if (i >= count) {
        return failure("invalid length " + std::to_string(count) + ", expected struct " +
                       std::string(record_name) + " with " + std::to_string(N) + " elements");
      }
      TRY(members[i].read(value[i], record));
    }
    // Surplus elements are refused only after the first N have been read, so a wrong type among
    // those is reported instead of the length.
    if (count > N) {
      return failure("invalid length " + std::to_string(count) +
                     ", expected fewer elements in array");
    }
    return record;
  }
  if (!value.is_object()) {
    return failure(invalid_type_text(value, "struct " + std::string(record_name)));
  }
  // Tracks which table entries had a key, since a default value in the record cannot be told apart
  // from one that was read.
  std::array<bool, N> seen{};
  // The object keeps its keys sorted, so this walks them in ascending byte order.
  for (const auto& [key, member_value] : value.items()) {
    // A key that matches no entry runs through the loop without effect, which is how unknown
    // members are skipped. With several bad values, the one whose key sorts first is reported.
    for (std::size_t i = 0; i < N; ++i) {
      if (members[i].name != key) continue;
      TRY(members[i].read(member_value, record));
      seen[i] = true;
      break;
    }
  }
  // Runs after all present values were read, so a wrong type takes precedence over a missing
  // field. Among missing ones, the first in table order is named.
  for (std::size_t i = 0; i < N; ++i) {
    if (members[i].required && !seen[i]) {
      return failure("missing field `" + std::string(members[i].name) + "`");
    }
  }
  return record;
}

}  // namespace

void write_detection_result(JsonWriter& writer, const DetectionResult& detection) {
  static constexpr std::array<MemberWriter<DetectionResult>, 5> members = {
      member_writer<&DetectionResult::context_type>("context_type"),
      member_writer<&DetectionResult::app_name>("app_name"),
      member_writer<&DetectionResult::window_title>("window_title"),
      member_writer<&DetectionResult::url>("url"),
      member_writer<&DetectionResult::detected_at>("detected_at"),
  };
  write_record(writer, detection, members);
}

void write_context_mapping(JsonWriter& writer, const ContextMapping& mapping) {
  static constexpr std::array<MemberWriter<ContextMapping>, 7> members = {
      member_writer<&ContextMapping::id>("id"),
      member_writer<&ContextMapping::pattern>("pattern"),
      member_writer<&ContextMapping::pattern_type>("pattern_type"),
      member_writer<&ContextMapping::context_type>("context_type"),
      member_writer<&ContextMapping::beat_type>("beat_type"),
      member_writer<&ContextMapping::beat_frequency>("beat_frequency"),
      member_writer<&ContextMapping::enabled>("enabled"),
  };
  write_record(writer, mapping, members);
}

void write_user_prefs(JsonWriter& writer, const UserPrefs& prefs) {
  static constexpr std::array<MemberWriter<UserPrefs>, 8> members = {
      member_writer<&UserPrefs::volume>("volume"),
      member_writer<&UserPrefs::carrier_frequency>("carrier_frequency"),
      member_writer<&UserPrefs::detection_interval_secs>("detection_interval_secs"),
      member_writer<&UserPrefs::auto_start>("auto_start"),
      member_writer<&UserPrefs::minimize_to_tray>("minimize_to_tray"),
      member_writer<&UserPrefs::telemetry_opt_in>("telemetry_opt_in"),
      member_writer<&UserPrefs::safety_warning_accepted>("safety_warning_accepted"),
      member_writer<&UserPrefs::onboarding_completed>("onboarding_completed"),
  };
  write_record(writer, prefs, members);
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
  // The 2 covers the brackets; the separating commas come out of the per-mapping guess. A low
  // guess costs a regrowth, not correctness.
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
  // Built once, on the first call, because std::function cannot be constexpr. The order is part of
  // the accepted format: moving an entry changes which array position fills which field.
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
  // With id first, an array must start with null or a number even though an object may leave id
  // out.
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
