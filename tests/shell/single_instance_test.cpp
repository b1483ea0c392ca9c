/*
 * Tests that one start of the application holds the instance and later starts find that out. With
 * a session bus the holder owns a bus name and a later start activates it; without one a lock file
 * in the data directory decides. Dropping the claim must free either of them for the next start.
 * The holder answers on the main context, so a later start has to run on another thread while this
 * one keeps iterating.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>

#include "shell/single_instance.hpp"
#include "support/dbus_session.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace velmoria {
namespace {

namespace fs = std::filesystem;

using testing::ScopedEnv;
using testing::TempDir;

constexpr std::string_view IDENTIFIER = "org.example.shelltest";

// A later start, on a thread of its own, while this one serves its claim on the main context.
Result<InstanceCheck> claim_from_a_later_start() {
  // Written by the thread and read only after the join, so it needs no lock of its own.
  std::optional<Result<InstanceCheck>> result;
  std::atomic<bool> done{false};
  std::thread later([&] {
    result = claim_single_instance(IDENTIFIER);
    // The flag is set before the wakeup. The other way round, the loop could wake, still see false
    // and block again with nothing left to wake it.
    done = true;
    g_main_context_wakeup(nullptr);
  });
  while (!done) g_main_context_iteration(nullptr, TRUE);
  later.join();
  return *result;
}

TEST(SingleInstance, ALaterStartActivatesTheHolderOfTheBusNameWhichIsFreeOnceItIsGone) {
  // The bus and the environment are declared before the claims, so they outlast them when the test
  // ends.
  const testing::DbusSession bus;
  const TempDir data;
  const ScopedEnv data_home("XDG_DATA_HOME", data.path().string());

  auto first = claim_single_instance(IDENTIFIER);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->role, InstanceRole::First);
  ASSERT_TRUE(first->claim);

  // Before the holder has a handler, the activation waits for one.
  int activations = 0;
  auto later = claim_from_a_later_start();
  ASSERT_TRUE(later) << later.error();
  EXPECT_EQ(later->role, InstanceRole::Activated);
  EXPECT_FALSE(later->claim);
  EXPECT_EQ(activations, 0);
  // Setting the handler delivers the waiting activation at once, before the call returns, so the
  // count goes from 0 to 1 without another turn of the loop.
  first->claim->on_activate([&] { ++activations; });
  EXPECT_EQ(activations, 1);

  later = claim_from_a_later_start();
  ASSERT_TRUE(later) << later.error();
  EXPECT_EQ(later->role, InstanceRole::Activated);
  EXPECT_EQ(activations, 2);
  // With a bus, nothing lands in the data directory.
  EXPECT_TRUE(fs::is_empty(data.path()));

  first->claim.reset();
  auto next = claim_single_instance(IDENTIFIER);
  ASSERT_TRUE(next) << next.error();
  EXPECT_EQ(next->role, InstanceRole::First);
}

TEST(SingleInstance, WithoutABusTheLockInTheDataDirectoryDecides) {
  const TempDir dir;
  // No socket exists at this path, so connecting fails and the claim falls back to the lock.
  const ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir.path() / "none").string());
  const ScopedEnv data_home("XDG_DATA_HOME", (dir.path() / "data").string());
  const fs::path lock_file = dir.path() / "data" / IDENTIFIER / "instance.lock";

  auto first = claim_single_instance(IDENTIFIER);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->role, InstanceRole::First);
  EXPECT_TRUE(first->claim);
  EXPECT_EQ(first->lock_file, lock_file);
  EXPECT_TRUE(fs::exists(lock_file));

  // This can run on the same thread, as no holder has to answer. The lock keeps out a second claim
  // even within one process.
  auto second = claim_single_instance(IDENTIFIER);
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(second->role, InstanceRole::LockedOut);
  EXPECT_FALSE(second->claim);
  EXPECT_EQ(second->lock_file, lock_file);

  first->claim.reset();
  auto next = claim_single_instance(IDENTIFIER);
  ASSERT_TRUE(next) << next.error();
  EXPECT_EQ(next->role, InstanceRole::First);

  // A data root that is a file leaves no lock to take.
  testing::write_file(dir.path() / "blocked", "a file, not a directory");
  const ScopedEnv blocked("XDG_DATA_HOME", (dir.path() / "blocked").string());
  auto refused = claim_single_instance(IDENTIFIER);
  ASSERT_FALSE(refused);
  // Only the start of the message is compared: rfind with position 0 finds the text at the very
  // beginning or not at all.
  EXPECT_EQ(refused.error().rfind("cannot open " + (dir.path() / "blocked").string(), 0), 0u)
      << refused.error();
}

}  // namespace
}  // namespace velmoria
