#include <libsecret/secret.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/command_call.hpp"
#include "commands/secret_store.hpp"
#include "support/dbus_session.hpp"
#include "support/keyring_daemon.hpp"
#include "support/scoped_env.hpp"
#include "support/slow_secret_service.hpp"
#include "support/temp_dir.hpp"

namespace velmoria::testing {
namespace {

constexpr const char* UNAVAILABLE = "Secret store unavailable: ";

class SecretStoreCommands : public ::testing::Test {
 protected:
  SecretStoreCommands() {
    private_bus();
    states.manage(std::make_shared<SecretStore>());
  }
  // The next test meets another Secret Service, or none.
  ~SecretStoreCommands() override { secret_service_disconnect(); }

  // One private session bus for the whole test program: GDBus and libsecret keep their
  // connection to the session bus for the rest of the process.
  static const std::string& private_bus() {
    static const auto bus = std::make_unique<DbusSession>();
    return bus->address();
  }

  StateRegistry states;
};

TEST_F(SecretStoreCommands, KeepsReplacesAndDeletesTheToken) {
  TempDir home;
  ScopedEnv home_env("HOME", home.path().string());
  ScopedEnv runtime("XDG_RUNTIME_DIR", home.path().string());
  KeyringDaemon keyring;

  EXPECT_EQ(call_answered_later(states, "secret_store_get").value(), "null");
  EXPECT_EQ(call_answered_later(states, "secret_store_set", {{"value", "first.jwt.token"}}).value(),
            "null");
  EXPECT_EQ(
      call_answered_later(states, "secret_store_set", {{"value", "second.jwt.token"}}).value(),
      "null");
  EXPECT_EQ(call_answered_later(states, "secret_store_get").value(), "\"second.jwt.token\"");
  EXPECT_EQ(call_answered_later(states, "secret_store_delete").value(), "null");
  EXPECT_EQ(call_answered_later(states, "secret_store_get").value(), "null");
  EXPECT_EQ(call_answered_later(states, "secret_store_delete").value(), "null");
}

// The page does not wait for one call before it makes the next (it stores the token without
// waiting, and the user may sign out at once): they take effect in the order made.
TEST_F(SecretStoreCommands, CallsMadeTogetherTakeEffectInTheOrderMade) {
  TempDir home;
  ScopedEnv home_env("HOME", home.path().string());
  ScopedEnv runtime("XDG_RUNTIME_DIR", home.path().string());
  KeyringDaemon keyring;

  const std::vector<std::pair<std::string, nlohmann::json>> calls = {
      {"secret_store_set", {{"value", "first.jwt.token"}}},
      {"secret_store_delete", nlohmann::json::object()},
      {"secret_store_get", nlohmann::json::object()},
      {"secret_store_set", {{"value", "second.jwt.token"}}},
      {"secret_store_get", nlohmann::json::object()},
      {"secret_store_delete", nlohmann::json::object()},
      {"secret_store_get", nlohmann::json::object()}};
  std::vector<std::shared_ptr<CallOutcome>> outcomes;
  for (const auto& [name, payload] : calls) outcomes.push_back(start_call(states, name, payload));
  ASSERT_TRUE(run_main_context_until([&] { return outcomes.back()->answers > 0; }));

  std::vector<std::string> answers;
  for (const auto& outcome : outcomes) answers.push_back(outcome->value());
  EXPECT_EQ(answers, (std::vector<std::string>{"null", "null", "null", "null",
                                               "\"second.jwt.token\"", "null", "null"}));
}

TEST_F(SecretStoreCommands, FailsWithATextWhenNoSecretServiceAnswers) {
  const std::vector<std::pair<std::string, nlohmann::json>> calls = {
      {"secret_store_get", nlohmann::json::object()},
      {"secret_store_set", {{"value", "t"}}},
      {"secret_store_delete", nlohmann::json::object()}};
  for (const auto& [name, payload] : calls) {
    const std::string error = call_answered_later(states, name, payload).error();
    EXPECT_EQ(error.rfind(UNAVAILABLE, 0), 0u) << name << ": " << error;
  }
}

// A keyring that waits (for the user to unlock it, say) leaves the call open without holding the
// caller: the dispatcher has returned, and the answer comes when the service answers.
TEST_F(SecretStoreCommands, AnswersWhenAWaitingServiceAnswers) {
  SlowSecretService service(private_bus(), "held.jwt.token");

  const auto outcome = start_call(states, "secret_store_get", nlohmann::json::object());
  EXPECT_TRUE(outcome->handled);
  ASSERT_TRUE(run_main_context_until([&] { return service.wait_for_held_reply({}); }));
  EXPECT_EQ(outcome->answers, 0);

  service.release();
  ASSERT_TRUE(run_main_context_until([&] { return outcome->answers > 0; }));
  EXPECT_EQ(outcome->value(), "\"held.jwt.token\"");
  EXPECT_EQ(outcome->answers, 1);
}

TEST_F(SecretStoreCommands, AServiceThatVanishesWhileWaitingFailsTheCallOnce) {
  SlowSecretService service(private_bus(), "held.jwt.token");

  const auto outcome = start_call(states, "secret_store_get", nlohmann::json::object());
  ASSERT_TRUE(run_main_context_until([&] { return service.wait_for_held_reply({}); }));

  service.vanish();
  ASSERT_TRUE(run_main_context_until([&] { return outcome->answers > 0; }));
  const std::string error = outcome->error();
  EXPECT_EQ(error.rfind(UNAVAILABLE, 0), 0u) << error;
  EXPECT_EQ(outcome->answers, 1);
}

}  // namespace
}  // namespace velmoria::testing
