/*
 * Sends commands through the invoke handler and checks how a call is matched, decoded and
 * answered. A call passes through the name lookup, then its arguments and managed states, and then
 * the body, and a failure on the way there rejects it with a fixed text. The front end sees these
 * texts, so they are compared whole. States come from a registry that each case fills with what
 * its commands need.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "auth_server/auth_states.hpp"
#include "commands/command_call.hpp"

namespace velmoria::testing {
namespace {

using nlohmann::json;

class InvokeHandlerTest : public ::testing::Test {
 protected:
  InvokeHandlerTest() { states.manage(std::make_shared<MappingRules>()); }

  StateRegistry states;
  // Built from the registry, so it has to be declared after it.
  StorageFixture fixture{states};
};

TEST_F(InvokeHandlerTest, OnlyTheExactWholeNameIsHandled) {
  for (const std::string name :
       {"Get_Prefs", "get_prefs ", " get_prefs", "GET_PREFS", "get_pref", "get_prefsx", "",
        "set_pending_auth_state", "process:exit", "plugin:shell|open"}) {
    const CallOutcome outcome = call(states, name);
    EXPECT_FALSE(outcome.handled) << '"' << name << '"';
    // An unknown name is neither resolved nor rejected: handled is false and the message stays
    // unanswered.
    EXPECT_EQ(outcome.answers, 0) << name;
  }
  // The exact name works on the same registry, so the misses above are due to the names alone.
  EXPECT_TRUE(call(states, "get_prefs").handled);
}

TEST_F(InvokeHandlerTest, ACallOffTheMainThreadStopsTheProgram) {
  // The threadsafe style runs the test binary again for the child instead of continuing from a
  // bare fork, which matters when other threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        InvokeMessage message;
        message.command = "get_prefs";
        message.payload = json::object();
        message.resolve = [](const std::string&) {};
        message.reject = [](const json&) {};
        // Nothing here owns the default main context.
        invoke_handler(std::move(message), states);
      },
      "g_main_context_is_owner");
}

TEST_F(InvokeHandlerTest, ArgumentsAreTakenByKeyAndTypeInTableOrder) {
  struct Case {
    std::string command;
    // nlohmann turns a braced list into an object when each element is a pair starting with a
    // string, otherwise into an array. So {nullptr, "Coding"} is an array of two, which the
    // six-element log refuses by its length.
    json payload;
    std::string rejection;  // empty: the body runs
  };
  // The integer limits are tried on both sides: 9223372036854775808 is one above the largest i64
  // and is refused, while the smallest i64 is accepted. That one is written as a subtraction
  // because its digits without the sign do not fit a signed literal. Extra keys are ignored, and
  // an array payload has no keys, so its argument counts as missing.
  const std::vector<Case> cases = {
      {"delete_mapping", json::object(),
       "invalid args `id` for command `delete_mapping`: command delete_mapping missing required "
       "key id"},
      {"delete_mapping",
       {{"id", 1.5}},
       "invalid args `id` for command `delete_mapping`: invalid type: floating point `1.5`, "
       "expected i64"},
      {"delete_mapping",
       {{"id", "7"}},
       "invalid args `id` for command `delete_mapping`: invalid type: string \"7\", expected i64"},
      {"delete_mapping",
       {{"Id", 7}},
       "invalid args `id` for command `delete_mapping`: command delete_mapping missing required "
       "key id"},
      {"delete_mapping", json::array({7}),
       "invalid args `id` for command `delete_mapping`: command delete_mapping missing required "
       "key id"},
      {"delete_mapping", {{"id", 7}, {"extra", {1, 2}}}, ""},
      {"get_usage_stats",
       {{"days", 9223372036854775808ull}},
       "invalid args `days` for command `get_usage_stats`: invalid value: integer "
       "`9223372036854775808`, expected i64"},
      {"get_usage_stats", {{"days", -9223372036854775807ll - 1}}, ""},
      // The first argument in table order decides, even when a later one is wrong too.
      {"save_pref",
       {{"value", 1}},
       "invalid args `key` for command `save_pref`: command save_pref missing required key key"},
      {"save_pref",
       {{"key", "k"}, {"value", nullptr}},
       "invalid args `value` for command `save_pref`: invalid type: unit value, expected a "
       "string"},
      {"save_mapping",
       {{"mapping", {{"pattern_type", "app"}}}},
       "invalid args `mapping` for command `save_mapping`: missing field `pattern`"},
      {"log_usage",
       {{"log", {nullptr, "Coding"}}},
       "invalid args `log` for command `log_usage`: invalid length 2, expected struct UsageLog "
       "with 6 elements"},
      {"log_usage", {{"log", {nullptr, "Coding", "Beta", "code", 60, 1700000000}}}, ""},
      // A command without arguments runs whatever the payload holds.
      {"get_prefs", "not an object", ""},
  };
  for (const Case& each : cases) {
    const CallOutcome outcome = call(states, each.command, each.payload);
    ASSERT_TRUE(outcome.handled);
    if (each.rejection.empty()) {
      // Resolving is enough here. Deleting mapping 7 succeeds although no case has saved such a
      // row.
      EXPECT_TRUE(outcome.resolved) << each.command << ' ' << each.payload.dump();
    } else {
      EXPECT_EQ(outcome.error(), each.rejection) << each.payload.dump();
    }
  }
}

TEST_F(InvokeHandlerTest, ARejectedCallLeavesNothingBehind) {
  EXPECT_TRUE(call(states, "save_pref", {{"key", "volume"}, {"value", 0.1}}).rejected);
  // The value 0.1 is a number where a string is expected, so the volume keeps its default of
  // 0.025. Position 1 is right after the opening brace.
  EXPECT_EQ(call(states, "get_prefs").value().find("\"volume\":0.025"), 1u);
}

TEST_F(InvokeHandlerTest, ABytesPayloadFailsEveryArgument) {
  const std::vector<std::uint8_t> bytes = {1, 2, 3};
  EXPECT_EQ(call_with(states, "save_pref", bytes).error(),
            "invalid args `key` for command `save_pref`: command save_pref expected a value for "
            "key key but the IPC call used a bytes payload");
  // A command without arguments never looks at the payload, so bytes do not hurt it.
  EXPECT_TRUE(call_with(states, "get_prefs", bytes).resolved);
}

TEST_F(InvokeHandlerTest, AStateThatIsNotManagedRejectsTheCall) {
  StateRegistry empty;
  // get_prefs has no arguments to fail on, so the missing state is what rejects it.
  EXPECT_EQ(call(empty, "get_prefs").error(),
            "state not managed for field `storage` on command `get_prefs`");
}

TEST_F(InvokeHandlerTest, SignInRowsReachTheirStates) {
  // The test keeps its own pointer to the state it registers, so it can read the token directly
  // after each command.
  auto auth = std::make_shared<DesktopAuthState>();
  auto server = std::make_shared<AuthServerState>();
  states.manage(auth);
  states.manage(server);

  EXPECT_EQ(call(states, "set_desktop_auth", {{"token", "abc"}}).value(), "null");
  EXPECT_EQ(auth->token.get(), "abc");
  EXPECT_EQ(call(states, "clear_desktop_auth").value(), "null");
  EXPECT_EQ(auth->token.get(), std::nullopt);

  EXPECT_EQ(call(states, "poll_auth_server").error(), "No auth server running");
  const std::string port = call(states, "start_auth_server", {{"state", "s1"}}).value();
  EXPECT_GT(std::stoi(port), 0);
  // With the server running but no sign-in received, polling resolves null; before the start the
  // same call was an error.
  EXPECT_EQ(call(states, "poll_auth_server").value(), "null");
  EXPECT_EQ(call(states, "stop_auth_server").value(), "null");

  EXPECT_EQ(call(states, "start_auth_server").error(),
            "invalid args `state` for command `start_auth_server`: command start_auth_server "
            "missing required key state");
  // The wrong type is caught while decoding, so the body does not run and no secret is written.
  EXPECT_EQ(call(states, "secret_store_set", {{"value", 1}}).error(),
            "invalid args `value` for command `secret_store_set`: invalid type: integer `1`, "
            "expected a string");
}

}  // namespace
}  // namespace velmoria::testing
