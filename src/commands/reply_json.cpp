/*
 * Turns the commands' answers into JSON text, with one overload of reply_json per answer type.
 * Plain values are written directly, records with a member table here go through record_json, and
 * detections, preferences and mappings are passed on to their own writers. A table pairs a struct
 * field with its JSON key; the key is a separate text, so renaming a field in C++ leaves the JSON
 * unchanged, and whoever reads the answers depends on the keys staying as they are.
 */
#include "commands/reply_json.hpp"

#include <array>

#include "core/json_members.hpp"
#include "core/json_writer.hpp"
#include "core/record_json.hpp"

namespace velmoria {
namespace {

// The table's length N is deduced from the argument, so one template serves tables of different
// sizes.
template <typename Record, std::size_t N>
std::string record_json(const Record& record, const std::array<MemberWriter<Record>, N>& members) {
  JsonWriter writer;
  write_record(writer, record, members);
  return writer.take();
}

}  // namespace

// Pass text as a std::string, not as a bare literal: a const char* converts to bool ahead of
// std::string, so it would pick this overload and answer true.
std::string reply_json(bool value) {
  return value ? "true" : "false";
}

// Written as a bare number without quotes; the largest value gives 65535.
std::string reply_json(std::uint16_t value) {
  return std::to_string(value);
}

std::string reply_json(const std::string& text) {
  return json_quote(text);
}

// An absent text becomes null, while an empty one stays a quoted empty string, so the reader can
// tell them apart.
std::string reply_json(const std::optional<std::string>& text) {
  return text ? json_quote(*text) : "null";
}

std::string reply_json(const StatusResponse& status) {
  // The count in the type has to grow with the table: a fifteenth entry without it does not
  // compile.
  static constexpr std::array<MemberWriter<StatusResponse>, 14> members = {
      member_writer<&StatusResponse::context_type>("context_type"),
      member_writer<&StatusResponse::app_name>("app_name"),
      member_writer<&StatusResponse::window_title>("window_title"),
      member_writer<&StatusResponse::url>("url"),
      member_writer<&StatusResponse::beat_type>("beat_type"),
      member_writer<&StatusResponse::beat_frequency>("beat_frequency"),
      member_writer<&StatusResponse::volume>("volume"),
      member_writer<&StatusResponse::carrier_frequency>("carrier_frequency"),
      member_writer<&StatusResponse::is_playing>("is_playing"),
      member_writer<&StatusResponse::is_paused>("is_paused"),
      member_writer<&StatusResponse::auto_detect_enabled>("auto_detect_enabled"),
      member_writer<&StatusResponse::manual_override>("manual_override"),
      member_writer<&StatusResponse::audio_error>("audio_error"),
      member_writer<&StatusResponse::transport_state>("transport_state"),
  };
  return record_json(status, members);
}

std::string reply_json(const DetectionResult& detection) {
  return detection_result_json(detection);
}

std::string reply_json(const UserPrefs& prefs) {
  return user_prefs_json(prefs);
}

std::string reply_json(const std::vector<ContextMapping>& mappings) {
  return context_mappings_json(mappings);
}

// Each total becomes a two-element array and not an object: a single total of 120 for Coding gives
// [["Coding",120]], and no totals give [].
std::string reply_json(const std::vector<UsageTotal>& totals) {
  JsonWriter writer;
  writer.begin_array();
  for (const UsageTotal& total : totals) {
    writer.begin_array().string(total.context_type).int64(total.total).end_array();
  }
  writer.end_array();
  return writer.take();
}

std::string reply_json(const SessionInfo& session) {
  // The fields are template arguments, so removing or renaming one in SessionInfo stops the build
  // here instead of changing the answer unnoticed.
  static constexpr std::array<MemberWriter<SessionInfo>, 4> members = {
      member_writer<&SessionInfo::session_active>("session_active"),
      member_writer<&SessionInfo::elapsed_seconds>("elapsed_seconds"),
      member_writer<&SessionInfo::remaining_seconds>("remaining_seconds"),
      member_writer<&SessionInfo::break_required>("break_required"),
  };
  return record_json(session, members);
}

std::string reply_json(const SafetyStatus& status) {
  static constexpr std::array<MemberWriter<SafetyStatus>, 12> members = {
      member_writer<&SafetyStatus::acknowledged>("acknowledged"),
      member_writer<&SafetyStatus::read_and_understood>("read_and_understood"),
      member_writer<&SafetyStatus::no_listed_conditions>("no_listed_conditions"),
      member_writer<&SafetyStatus::requires_reack>("requires_reack"),
      member_writer<&SafetyStatus::continuous_play_seconds>("continuous_play_seconds"),
      member_writer<&SafetyStatus::break_required>("break_required"),
      member_writer<&SafetyStatus::break_remaining_seconds>("break_remaining_seconds"),
      member_writer<&SafetyStatus::gamma_enabled>("gamma_enabled"),
      member_writer<&SafetyStatus::gamma_confirmed>("gamma_confirmed"),
      member_writer<&SafetyStatus::discomfort_active>("discomfort_active"),
      member_writer<&SafetyStatus::discomfort_remaining_seconds>("discomfort_remaining_seconds"),
      member_writer<&SafetyStatus::max_session_seconds>("max_session_seconds"),
  };
  return record_json(status, members);
}

std::string reply_json(const SafetyAck& ack) {
  static constexpr std::array<MemberWriter<SafetyAck>, 5> members = {
      member_writer<&SafetyAck::accepted>("accepted"),
      member_writer<&SafetyAck::read_and_understood>("read_and_understood"),
      member_writer<&SafetyAck::no_listed_conditions>("no_listed_conditions"),
      member_writer<&SafetyAck::timestamp>("timestamp"),
      member_writer<&SafetyAck::app_version>("app_version"),
  };
  return record_json(ack, members);
}

}  // namespace velmoria
