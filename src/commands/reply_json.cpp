#include "commands/reply_json.hpp"

#include "core/json_writer.hpp"
#include "core/record_json.hpp"

namespace velmoria {
namespace {

void optional_string(JsonWriter& writer, const std::optional<std::string>& text) {
  if (text) {
    writer.string(*text);
  } else {
    writer.null();
  }
}

}  // namespace

std::string reply_json(bool value) {
  return value ? "true" : "false";
}

std::string reply_json(std::uint16_t value) {
  return std::to_string(value);
}

std::string reply_json(const std::string& text) {
  return json_quote(text);
}

std::string reply_json(const std::optional<std::string>& text) {
  return text ? json_quote(*text) : "null";
}

std::string reply_json(const StatusResponse& status) {
  JsonWriter writer;
  writer.begin_object();
  writer.key("context_type").string(status.context_type);
  writer.key("app_name").string(status.app_name);
  writer.key("window_title").string(status.window_title);
  writer.key("url");
  optional_string(writer, status.url);
  writer.key("beat_type").string(status.beat_type);
  writer.key("beat_frequency").float32(status.beat_frequency);
  writer.key("volume").float32(status.volume);
  writer.key("carrier_frequency").float32(status.carrier_frequency);
  writer.key("is_playing").boolean(status.is_playing);
  writer.key("is_paused").boolean(status.is_paused);
  writer.key("auto_detect_enabled").boolean(status.auto_detect_enabled);
  writer.key("manual_override");
  optional_string(writer, status.manual_override);
  writer.key("audio_error");
  optional_string(writer, status.audio_error);
  writer.key("transport_state").string(status.transport_state);
  writer.end_object();
  return writer.take();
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
  JsonWriter writer;
  writer.begin_object();
  writer.key("session_active").boolean(session.session_active);
  writer.key("elapsed_seconds").int64(session.elapsed_seconds);
  writer.key("remaining_seconds").int64(session.remaining_seconds);
  writer.key("break_required").boolean(session.break_required);
  writer.end_object();
  return writer.take();
}

std::string reply_json(const SafetyStatus& status) {
  JsonWriter writer;
  writer.begin_object();
  writer.key("acknowledged").boolean(status.acknowledged);
  writer.key("read_and_understood").boolean(status.read_and_understood);
  writer.key("no_listed_conditions").boolean(status.no_listed_conditions);
  writer.key("requires_reack").boolean(status.requires_reack);
  writer.key("continuous_play_seconds").int64(status.continuous_play_seconds);
  writer.key("break_required").boolean(status.break_required);
  writer.key("break_remaining_seconds").int64(status.break_remaining_seconds);
  writer.key("gamma_enabled").boolean(status.gamma_enabled);
  writer.key("gamma_confirmed").boolean(status.gamma_confirmed);
  writer.key("discomfort_active").boolean(status.discomfort_active);
  writer.key("discomfort_remaining_seconds").int64(status.discomfort_remaining_seconds);
  writer.key("max_session_seconds").int64(status.max_session_seconds);
  writer.end_object();
  return writer.take();
}

std::string reply_json(const SafetyAck& ack) {
  JsonWriter writer;
  writer.begin_object();
  writer.key("accepted").boolean(ack.accepted);
  writer.key("read_and_understood").boolean(ack.read_and_understood);
  writer.key("no_listed_conditions").boolean(ack.no_listed_conditions);
  writer.key("timestamp").int64(ack.timestamp);
  writer.key("app_version").string(ack.app_version);
  writer.end_object();
  return writer.take();
}

}  // namespace velmoria
