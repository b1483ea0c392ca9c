#include "shell/plugin_args.hpp"

#include "core/json_read.hpp"

namespace velmoria {

namespace {

// "plugin:event|listen" -> "listen", as the argument texts name the command.
std::string command_name(const InvokeMessage& message) {
  const std::size_t bar = message.command.rfind('|');
  return bar == std::string::npos ? message.command : message.command.substr(bar + 1);
}

std::string invalid_args(const InvokeMessage& message, std::string_view key,
                         const std::string& reason) {
  return "invalid args `" + std::string(key) + "` for command `" + command_name(message) +
         "`: " + reason;
}

Result<nlohmann::json> required(const InvokeMessage& message, std::string_view key) {
  if (std::holds_alternative<std::vector<std::uint8_t>>(message.payload)) {
    return failure(invalid_args(message, key,
                                "command " + command_name(message) + " expected a value for key " +
                                    std::string(key) + " but the IPC call used a bytes payload"));
  }
  const nlohmann::json* value = find_arg(message, key);
  if (value == nullptr) {
    return failure(invalid_args(
        message, key,
        "command " + command_name(message) + " missing required key " + std::string(key)));
  }
  return *value;
}

template <typename T>
Result<T> typed(const InvokeMessage& message, std::string_view key,
                Result<T> (*read)(const nlohmann::json&)) {
  auto value = required(message, key);
  if (!value) return failure(value.error());
  auto read_value = read(*value);
  if (!read_value) return failure(invalid_args(message, key, read_value.error()));
  return read_value;
}

Result<double> read_number(const nlohmann::json& value) {
  if (!value.is_number()) return failure(invalid_type_text(value, "f64"));
  return value.get<double>();
}

}  // namespace

const nlohmann::json* find_arg(const InvokeMessage& message, std::string_view key) {
  const auto* payload = std::get_if<nlohmann::json>(&message.payload);
  if (payload == nullptr || !payload->is_object()) return nullptr;
  const auto found = payload->find(key);
  return found == payload->end() ? nullptr : &*found;
}

Result<std::string> string_arg(const InvokeMessage& message, std::string_view key) {
  return typed<std::string>(message, key, &read_json_string);
}

Result<std::int64_t> int_arg(const InvokeMessage& message, std::string_view key) {
  return typed<std::int64_t>(message, key, &read_json_int64);
}

Result<double> number_arg(const InvokeMessage& message, std::string_view key) {
  return typed<double>(message, key, &read_number);
}

Result<nlohmann::json> json_arg(const InvokeMessage& message, std::string_view key) {
  return required(message, key);
}

void resolve_json(const InvokeMessage& message, const nlohmann::json& value) {
  message.resolve(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void reject_text(const InvokeMessage& message, const std::string& text) {
  message.reject(nlohmann::json(text));
}

void answer(const InvokeMessage& message, const Result<nlohmann::json>& result) {
  if (result) {
    resolve_json(message, *result);
  } else {
    reject_text(message, result.error());
  }
}

}  // namespace velmoria
