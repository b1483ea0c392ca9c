#include "commands/secret_store.hpp"

#include <gtest/gtest.h>

#include "support/dbus_session.hpp"
#include "support/keyring_daemon.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace velmoria {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

TEST(SecretStore, KeepsReplacesAndDeletesTheToken) {
  TempDir home;
  ScopedEnv home_env("HOME", home.path().string());
  ScopedEnv runtime("XDG_RUNTIME_DIR", home.path().string());
  testing::DbusSession bus;
  testing::KeyringDaemon keyring;

  EXPECT_EQ(secret_store_get().value(), std::nullopt);
  ASSERT_TRUE(secret_store_set("first.jwt.token").has_value());
  ASSERT_TRUE(secret_store_set("second.jwt.token").has_value());
  EXPECT_EQ(secret_store_get().value(), "second.jwt.token");
  ASSERT_TRUE(secret_store_delete().has_value());
  EXPECT_EQ(secret_store_get().value(), std::nullopt);
  EXPECT_TRUE(secret_store_delete().has_value());
}

TEST(SecretStore, FailsWithATextWhenNoSecretServiceAnswers) {
  TempDir nowhere;
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (nowhere.path() / "none").string());
  const auto read = secret_store_get();
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().rfind("Secret store unavailable: ", 0), 0u) << read.error();
  EXPECT_FALSE(secret_store_set("t").has_value());
  EXPECT_FALSE(secret_store_delete().has_value());
}

}  // namespace
}  // namespace velmoria
