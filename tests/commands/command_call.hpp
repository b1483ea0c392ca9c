#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "audio/audio_state.hpp"
#include "commands/invoke_handler.hpp"
#include "commands/managed_states.hpp"
#include "commands/mapping_rules.hpp"
#include "commands/safety_state.hpp"
#include "context/detector/context_detector.hpp"
#include "core/state_registry.hpp"
#include "storage/storage_state.hpp"
#include "support/eventually.hpp"
#include "support/main_context.hpp"
#include "support/main_context_owner.hpp"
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

// A call whose answers and events are recorded in `outcome`.
inline InvokeMessage recorded_message(
    const std::shared_ptr<CallOutcome>& outcome, const std::string& name,
    std::variant<nlohmann::json, std::vector<std::uint8_t>> payload) {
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
  return message;
}

// Hands one call to the dispatcher; the outcome fills in as it is answered.
inline std::shared_ptr<CallOutcome> start_call(
    StateRegistry& states, const std::string& name,
    std::variant<nlohmann::json, std::vector<std::uint8_t>> payload) {
  auto outcome = std::make_shared<CallOutcome>();
  const MainContextOwner main_thread;
  outcome->handled = invoke_handler(recorded_message(outcome, name, std::move(payload)), states);
  return outcome;
}

inline CallOutcome call_with(StateRegistry& states, const std::string& name,
                             std::variant<nlohmann::json, std::vector<std::uint8_t>> payload) {
  const auto outcome = start_call(states, name, std::move(payload));
  EXPECT_EQ(outcome->answers, outcome->handled ? 1 : 0) << name;
  return *outcome;
}

// One call of a command that answers later, from the main loop: its outcome once answered.
inline CallOutcome call_answered_later(StateRegistry& states, const std::string& name,
                                       nlohmann::json payload = nlohmann::json::object()) {
  const auto outcome = start_call(states, name, std::move(payload));
  run_main_context_until([&] { return outcome->answers > 0; });
  EXPECT_EQ(outcome->answers, 1) << name;
  return *outcome;
}

inline CallOutcome call(StateRegistry& states, const std::string& name,
                        nlohmann::json payload = nlohmann::json::object()) {
  return call_with(states, name, std::move(payload));
}

// A real database in a fresh data directory, managed as the storage state when given a registry.
struct StorageFixture {
  TempDir data_dir;
  std::shared_ptr<StorageState> storage = open();

  StorageFixture() = default;
  explicit StorageFixture(StateRegistry& states) { states.manage(storage); }

  std::filesystem::path database() const { return data_dir.path() / "velmoria.db"; }

 private:
  std::shared_ptr<StorageState> open() const {
    auto opened = open_storage(data_dir.path());
    EXPECT_TRUE(opened) << (opened ? "" : opened.error());
    return opened ? std::shared_ptr<StorageState>(std::move(*opened)) : nullptr;
  }
};

// A second connection to a fixture's database file, as another process would hold it.
class RawDatabase {
 public:
  explicit RawDatabase(const StorageFixture& fixture) : storage_(fixture.storage) {
    EXPECT_EQ(sqlite3_open(fixture.database().c_str(), &db_), SQLITE_OK);
  }
  ~RawDatabase() { sqlite3_close(db_); }
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;

  void exec(const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db_);
  }

  // The first column of every row, as SQLite prints it.
  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> values;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db_);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(statement, 0);
      values.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
    sqlite3_finalize(statement);
    return values;
  }

  // The stored text of one preference, or "<none>" when it has no row.
  std::string pref(const std::string& key) {
    std::string value = "<none>";
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, "SELECT value FROM user_prefs WHERE key = ?1", -1, &statement,
                                 nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db_);
    sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(statement) == SQLITE_ROW) {
      value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
    return value;
  }

  // Takes the write lock until release_write_lock(), so every write of the fixture's storage
  // fails; its connection gives up after 50 ms instead of its usual seconds.
  void hold_write_lock() {
    storage_->conn.with_lock([](SqliteConnection& conn) { sqlite3_busy_timeout(conn.get(), 50); });
    exec("BEGIN IMMEDIATE");
  }
  void release_write_lock() { exec("ROLLBACK"); }

 private:
  std::shared_ptr<StorageState> storage_;
  sqlite3* db_ = nullptr;
};

// Every managed state as setup creates them, over a real database: the real audio state (its
// engines play on whatever ALSA's "default" is at that moment) and the real detector, or one
// the test hands in.
struct CommandStates {
  StateRegistry registry;
  StorageFixture storage_fixture;
  std::shared_ptr<AudioState> audio;
  std::shared_ptr<ContextDetector> detector;
  std::shared_ptr<SafetyState> safety;

  explicit CommandStates(
      std::shared_ptr<ContextDetector> detector_state = std::make_shared<ContextDetector>()) {
    const ManagedStates states{.storage = storage_fixture.storage,
                               .detector = std::move(detector_state)};
    audio = states.audio;
    detector = states.detector;
    safety = states.safety;
    manage_states(registry, states);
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
