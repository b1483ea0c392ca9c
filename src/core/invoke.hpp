#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmoria {

// Sends a named event with a JSON payload text to the page (every listener).
using EventEmitter = std::function<void(const std::string& event, const std::string& payload_json)>;

// One command call from the page, as the shell's bridge delivers it to the application's
// handler on the main thread. Exactly one of resolve or reject is called, once.
struct InvokeMessage {
  std::string command;
  // The page's JSON arguments, or raw bytes when the call carried a bytes payload.
  std::variant<nlohmann::json, std::vector<std::uint8_t>> payload;
  std::string window_label;
  std::function<void(const std::string& result_json)> resolve;
  std::function<void(const nlohmann::json& error)> reject;
  EventEmitter emit;
};

}  // namespace velmoria
