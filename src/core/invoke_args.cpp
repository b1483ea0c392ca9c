/*
 * Looks up arguments in a command call's payload and words the errors for those it cannot give.
 * required_member rules out a bytes payload first and then relies on find_payload_member, whose
 * null covers both an absent key and JSON that is no object.
 */
#include "core/invoke_args.hpp"

#include <variant>

namespace velmoria {

std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view cause) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += cause;
  return text;
}

const nlohmann::json* find_payload_member(const InvokeMessage& message, std::string_view key) {
  const auto* payload = std::get_if<nlohmann::json>(&message.payload);
  if (payload == nullptr || !payload->is_object()) return nullptr;
  const auto found = payload->find(key);
  // Points into the message's own JSON, so it holds only while that payload lives unchanged. A
  // member whose value is JSON null still gives a non-null pointer.
  return found == payload->end() ? nullptr : &*found;
}

Result<const nlohmann::json*> required_member(const InvokeMessage& message, std::string_view key,
                                              std::string_view command) {
  std::string cause = "command ";
  cause += command;
  if (std::holds_alternative<std::vector<std::uint8_t>>(message.payload)) {
    cause += " expected a value for key ";
    cause += key;
    cause += " but the IPC call used a bytes payload";
    return failure(invalid_args_text(key, command, cause));
  }
  if (const nlohmann::json* member = find_payload_member(message, key)) return member;
  cause += " missing required key ";
  cause += key;
  return failure(invalid_args_text(key, command, cause));
}

}  // namespace velmoria
