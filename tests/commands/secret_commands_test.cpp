/*
 * Runs the secret store commands over a D-Bus session, once with a keyring daemon and once
 * without. The answers come asynchronously, so each call waits through call_answered_later before
 * the next is made, and each test ends by dropping libsecret's service connection.
 */
#include <libsecret/secret.h>

#include <string>

#include <gtest/gtest.h>

#include "commands/command_call.hpp"
#include "desktop/secret_store.hpp"
#include "support/dbus_session.hpp"
#include "support/keyring_daemon.hpp"

namespace velmoria::testing {
namespace {

class SecretStoreCommands : public ::testing::Test {
 protected:
  SecretStoreCommands() {
    // The bus comes before the store, since GDBus finds the session bus through the environment.
    shared_session_bus();
    states.manage(std::make_shared<SecretStore>());
  }
  // The next test meets another Secret Service, or none.
  ~SecretStoreCommands() override { secret_service_disconnect(); }

  StateRegistry states;
};

TEST_F(SecretStoreCommands, SetGetAndDeleteAnswerWithTheirJson) {
  // Local to this test, so the next one finds no keyring.
  KeyringDaemon keyring;

  // An absent secret is answered with null, not with an error.
  EXPECT_EQ(call_answered_later(states, "secret_store_get").value(), "null");
  EXPECT_EQ(call_answered_later(states, "secret_store_set", {{"value", "a.jwt.token"}}).value(),
            "null");
  EXPECT_EQ(call_answered_later(states, "secret_store_get").value(), "\"a.jwt.token\"");
  EXPECT_EQ(call_answered_later(states, "secret_store_delete").value(), "null");
  EXPECT_EQ(call_answered_later(states, "secret_store_get").value(), "null");
}

TEST_F(SecretStoreCommands, AFailureRejectsWithTheStoresText) {
  // No keyring is started here, so the lookup has no service to answer it.
  const std::string error = call_answered_later(states, "secret_store_get").error();
  EXPECT_EQ(error.rfind("Secret store unavailable: ", 0), 0u) << error;
}

}  // namespace
}  // namespace velmoria::testing
