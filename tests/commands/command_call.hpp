#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "audio/audio_state.hpp"
#include "commands/invoke_handler.hpp"
#include "commands/mapping_rules.hpp"
#include "commands/safety_state.hpp"
#include "context/detector/context_detector.hpp"
#include "core/state_registry.hpp"
#include "storage/storage_state.hpp"
#include "support/temp_dir.hpp"

namespace velmoria::testing {

// What one call through the dispatcher answered, and the events it sent.
struct CallOutcome {
  bool handled = false;
  int answers = 0;
  std::optional<std::string> resolved;
  std::optional<nlohmann::json> rejected;
  std::vector<std::pair<std::string, std::string>> events;

  // The resolved JSON text, or a visible failure.
  std::string value() const {
    EXPECT_TRUE(resolved) << (rejected ? rejected->dump() : "no answer");
    return resolved.value_or("<rejected>");
  }
  std::string error() const {
    EXPECT_TRUE(rejected) << resolved.value_or("no answer");
    return rejected && rejected->is_string() ? rejected->get<std::string>() : "<resolved>";
  }
};

inline CallOutcome call_with(StateRegistry& states, const std::string& name,
                             std::variant<nlohmann::json, std::vector<std::uint8_t>> payload) {
  auto outcome = std::make_shared<CallOutcome>();
  InvokeMessage message;
  message.command = name;
  message.payload = std::move(payload);
  message.window_label = "main";
  message.resolve = [outcome](const std::string& json) {
    ++outcome->answers;
    outcome->resolved = json;
  };
  message.reject = [outcome](const nlohmann::json& error) {
    ++outcome->answers;
    outcome->rejected = error;
  };
  message.emit = [outcome](const std::string& event, const std::string& payload_json) {
    outcome->events.emplace_back(event, payload_json);
  };
  outcome->handled = invoke_handler(std::move(message), states);
  EXPECT_EQ(outcome->answers, outcome->handled ? 1 : 0) << name;
  return *outcome;
}

inline CallOutcome call(StateRegistry& states, const std::string& name,
                        nlohmann::json payload = nlohmann::json::object()) {
  return call_with(states, name, std::move(payload));
}

// A real database in a fresh data directory, managed as the storage state.
struct StorageFixture {
  TempDir data_dir;
  std::shared_ptr<StorageState> storage;

  explicit StorageFixture(StateRegistry& states) {
    auto opened = open_storage(data_dir.path());
    EXPECT_TRUE(opened) << (opened ? "" : opened.error());
    storage = std::shared_ptr<StorageState>(std::move(*opened));
    states.manage(storage);
  }
};

// The states of the audio, detection, mapping and safety commands: a real database, the real
// audio state (its engines play on whatever ALSA's "default" is at that moment) and the real
// detector.
struct CommandStates {
  StateRegistry registry;
  StorageFixture storage_fixture{registry};
  std::shared_ptr<AudioState> audio = std::make_shared<AudioState>();
  std::shared_ptr<ContextDetector> detector = std::make_shared<ContextDetector>();
  std::shared_ptr<SafetyState> safety = std::make_shared<SafetyState>();
  std::shared_ptr<MappingRules> mappings = std::make_shared<MappingRules>();

  CommandStates() {
    registry.manage(audio);
    registry.manage(detector);
    registry.manage(safety);
    registry.manage(mappings);
  }

  CallOutcome operator()(const std::string& name,
                         nlohmann::json payload = nlohmann::json::object()) {
    return call(registry, name, std::move(payload));
  }
  nlohmann::json status() { return nlohmann::json::parse((*this)("get_status").value()); }
  BinauralEngine* engine() {
    return audio->engine.with_lock([](std::unique_ptr<BinauralEngine>& e) { return e.get(); });
  }
  float target_volume() { return engine()->cells().target_volume.get(); }
  BeatProfile engine_params() { return engine()->cells().params.get(); }
};

}  // namespace velmoria::testing
