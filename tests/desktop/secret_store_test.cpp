#include "desktop/secret_store.hpp"

#include <libsecret/secret.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/dbus_session.hpp"
#include "support/keyring_daemon.hpp"
#include "support/main_context.hpp"
#include "support/slow_secret_service.hpp"

namespace velmoria::testing {
namespace {

constexpr const char* UNAVAILABLE = "Secret store unavailable: ";

// What one call handed over, and how often.
template <typename T>
struct Outcome {
  int count = 0;
  std::optional<Result<T>> result;
};

template <typename T>
std::function<void(Result<T>)> recorder(const std::shared_ptr<Outcome<T>>& outcome) {
  return [outcome](Result<T> result) {
    ++outcome->count;
    outcome->result = std::move(result);
  };
}

using Lookup = Outcome<std::optional<std::string>>;
using Change = Outcome<void>;

// One outcome of either kind as text: the token, "none", "done" or the error text.
template <typename T>
std::string text_of(const Outcome<T>& outcome) {
  if (!outcome.result) return "<not answered>";
  if (!*outcome.result) return outcome.result->error();
  if constexpr (std::is_void_v<T>) {
    return "done";
  } else {
    return outcome.result->value().value_or("none");
  }
}

class SecretStoreTest : public ::testing::Test {
 protected:
  SecretStoreTest() { shared_session_bus(); }
  // The next test meets another Secret Service, or none.
  ~SecretStoreTest() override { secret_service_disconnect(); }

  std::shared_ptr<Lookup> start_lookup() {
    auto outcome = std::make_shared<Lookup>();
    lookup_token(store, recorder(outcome));
    return outcome;
  }
  std::shared_ptr<Change> start_store(const std::string& value) {
    auto outcome = std::make_shared<Change>();
    store_token(value, store, recorder(outcome));
    return outcome;
  }
  std::shared_ptr<Change> start_clear() {
    auto outcome = std::make_shared<Change>();
    clear_token(store, recorder(outcome));
    return outcome;
  }

  // The outcome of a call once it has been handed over, checked to come exactly once.
  template <typename T>
  std::string answered(const std::shared_ptr<Outcome<T>>& outcome) {
    run_main_context_until([&] { return outcome->count > 0; });
    EXPECT_EQ(outcome->count, 1);
    return text_of(*outcome);
  }

  SecretStore store;
};

TEST_F(SecretStoreTest, KeepsReplacesAndClearsTheToken) {
  KeyringDaemon keyring;

  EXPECT_EQ(answered(start_lookup()), "none");
  EXPECT_EQ(answered(start_store("first.jwt.token")), "done");
  EXPECT_EQ(answered(start_store("second.jwt.token")), "done");
  EXPECT_EQ(answered(start_lookup()), "second.jwt.token");
  EXPECT_EQ(answered(start_clear()), "done");
  EXPECT_EQ(answered(start_lookup()), "none");
  EXPECT_EQ(answered(start_clear()), "done");
}

// The page does not wait for one call before it makes the next (it stores the token without
// waiting, and the user may sign out at once): they take effect in the order made.
TEST_F(SecretStoreTest, CallsMadeTogetherTakeEffectInTheOrderMade) {
  KeyringDaemon keyring;

  std::vector<std::function<std::string()>> outcomes;
  const auto add = [&](const auto& outcome) {
    outcomes.push_back([outcome] { return text_of(*outcome); });
    return outcome;
  };
  add(start_store("first.jwt.token"));
  add(start_clear());
  add(start_lookup());
  add(start_store("second.jwt.token"));
  add(start_lookup());
  add(start_clear());
  const auto last = add(start_lookup());
  ASSERT_TRUE(run_main_context_until([&] { return last->count > 0; }));

  std::vector<std::string> texts;
  for (const auto& outcome : outcomes) texts.push_back(outcome());
  EXPECT_EQ(texts, (std::vector<std::string>{"done", "done", "none", "done", "second.jwt.token",
                                             "done", "none"}));
}

TEST_F(SecretStoreTest, FailsWithATextWhenNoSecretServiceAnswers) {
  const std::vector<std::string> errors = {answered(start_lookup()), answered(start_store("t")),
                                           answered(start_clear())};
  for (const std::string& error : errors) EXPECT_EQ(error.rfind(UNAVAILABLE, 0), 0u) << error;
}

// A keyring that waits (for the user to unlock it, say) leaves the call open without holding the
// caller: the call has returned, and the outcome comes when the service answers.
TEST_F(SecretStoreTest, AnswersWhenAWaitingServiceAnswers) {
  SlowSecretService service(shared_session_bus(), "held.jwt.token");

  const auto outcome = start_lookup();
  ASSERT_TRUE(run_main_context_until([&] { return service.wait_for_held_reply({}); }));
  EXPECT_EQ(outcome->count, 0);

  service.release();
  EXPECT_EQ(answered(outcome), "held.jwt.token");
}

TEST_F(SecretStoreTest, AServiceThatVanishesWhileWaitingFailsTheCallOnce) {
  SlowSecretService service(shared_session_bus(), "held.jwt.token");

  const auto outcome = start_lookup();
  ASSERT_TRUE(run_main_context_until([&] { return service.wait_for_held_reply({}); }));

  service.vanish();
  const std::string error = answered(outcome);
  EXPECT_EQ(error.rfind(UNAVAILABLE, 0), 0u) << error;
}

}  // namespace
}  // namespace velmoria::testing
