/*
 * Ends a run that is busy and checks what is left behind. The test saves a preference and a usage
 * row, starts the beat and the sign-in server, and notes which threads they added. After end_run
 * those threads must disappear, the log must be empty and both rows must be readable from the
 * database file alone.
 */
#include "app/run_end.hpp"

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "commands/command_call.hpp"
#include "support/alsa_test_device.hpp"
#include "support/database_files.hpp"
#include "support/eventually.hpp"
#include "support/process_threads.hpp"

namespace velmoria {
namespace {

using testing::call;
using testing::Rows;

// Compares against a fresh list of thread ids on each call, so it can be polled. An empty set
// counts as gone.
bool all_gone(const std::set<std::string>& threads) {
  const std::set<std::string> now = testing::thread_ids();
  for (const std::string& id : threads) {
    if (now.contains(id)) return false;
  }
  return true;
}

// What the run holds when it ends: a beat playing, a sign-in server waiting and saves in the log.
TEST(RunEnd, StopsTheBeatAndTheSignInServerAndLeavesTheDatabaseFileWhole) {
  testing::AlsaTestDevice device;
  StateRegistry states;
  testing::StorageFixture storage;
  manage_states(states, ManagedStates{.storage = storage.storage});
  ASSERT_EQ(call(states, "save_pref", {{"key", "volume"}, {"value", "0.05"}}).value(), "null");
  ASSERT_EQ(
      call(states, "log_usage", {{"log", {nullptr, "Coding", "Beta", "code", 60, 1700000000}}})
          .value(),
      "null");

  // Taken after the states and storage are set up, so that threads already running are not counted
  // as started by the beat or the server.
  const std::set<std::string> before = testing::thread_ids();
  auto* audio = states.try_get<AudioState>();
  DetectionResult coding;
  coding.context_type = ContextType::Coding;
  update_beat_for_context(*audio, coding);
  ASSERT_TRUE(audio->engine.with_lock([](auto& engine) { return engine != nullptr; }));
  call(states, "start_auth_server", {{"state", "f00d"}}).value();
  std::set<std::string> started;
  for (const std::string& id : testing::thread_ids()) {
    if (!before.contains(id)) started.insert(id);
  }
  // Also keeps the later wait meaningful, because all_gone would pass at once on an empty set.
  ASSERT_EQ(started.size(), 2u) << "the engine's output thread and the server's thread";

  end_run(states);
  EXPECT_TRUE(testing::eventually([&] { return all_gone(started); }));
  EXPECT_EQ(testing::log_file_size(storage.database()), 0);
  EXPECT_EQ(testing::query_file_alone(storage.database(),
                                      "SELECT value FROM user_prefs WHERE key = 'volume'"),
            Rows{{"0.05"}});
  EXPECT_EQ(testing::query_file_alone(storage.database(), "SELECT app_name FROM usage_logs"),
            Rows{{"code"}});
}

}  // namespace
}  // namespace velmoria
