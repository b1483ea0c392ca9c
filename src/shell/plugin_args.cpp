/*
 * Reads typed members out of a page's call and sends back its outcome. The typed readers fetch a
 * member through required and convert it with the function they are handed. Failures travel as
 * text in a Result, so a plug-in can work out its whole outcome first and let answer choose
 * between resolving and rejecting.
 */
#include "shell/plugin_args.hpp"

#include "core/invoke_args.hpp"
#include "core/json_read.hpp"

namespace velmoria {

namespace {

// "plugin:event|listen" -> "listen", as the argument texts name the command.
std::string command_name(const InvokeMessage& message) {
  const std::size_t bar = message.command.rfind('|');
  return bar == std::string::npos ? message.command : message.command.substr(bar + 1);
}

Result<nlohmann::json> required(const InvokeMessage& message, std::string_view key) {
  const nlohmann::json* member = TRY(required_member(message, key, command_name(message)));
  return *member;
}

template <typename T>
Result<T> typed(const InvokeMessage& message, std::string_view key,
                Result<T> (*read)(const nlohmann::json&)) {
  const nlohmann::json value = TRY(required(message, key));
  // A missing member has already returned with the text from required; only a failed conversion is
  // wrapped here with the key and command.
  auto read_value = read(value);
  if (!read_value)
    return failure(invalid_args_text(key, command_name(message), read_value.error()));
  return read_value;
}

Result<double> read_number(const nlohmann::json& value) {
  // Integers pass too, so 3 is read as 3.0, while the text "3" fails.
  if (!value.is_number()) return failure(invalid_type_text(value, "f64"));
  return value.get<double>();
}

}  // namespace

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
  // Invalid UTF-8 inside a string is replaced with U+FFFD; the default handler would throw
  // instead.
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
