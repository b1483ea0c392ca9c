#include <unistd.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "commands/command_call.hpp"
#include "commands/command_table.hpp"
#include "commands/invoke_handler.hpp"
#include "fixture/shell_harness.hpp"
#include "fixture/test_context.hpp"
#include "shell/application.hpp"
#include "support/scoped_env.hpp"

namespace velmoria::testing {
namespace {

using nlohmann::json;

std::size_t resident_kib() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) / 1024;
}

// Each round puts 10000 calls of the application's own commands in flight at once and notes the
// order in which they are answered.
constexpr const char* PAGE_SCRIPT = R"JS(
(async () => {
  const rounds = [];
  for (let round = 0; round < 4; ++round) {
    const answered = [];
    let failed = 0;
    const calls = [];
    for (let i = 0; i < 10000; ++i) {
      const pending = i % 2
          ? shell.invoke("save_pref", { key: "load", value: String(i) })
          : shell.invoke("get_prefs", {});
      calls.push(pending.then(() => answered.push(i), () => { ++failed; answered.push(i); }));
    }
    await Promise.all(calls);
    let inOrder = answered.length === 10000;
    for (let i = 0; inOrder && i < answered.length; ++i) inOrder = answered[i] === i;
    rounds.push({ failed, inOrder });
    await shell.invoke("note_memory", {});
  }
  await report(rounds);
  await finish();
})();
)JS";

TEST(BridgeLoad, TenThousandCallsInFlightAreAllAnsweredInOrderAndMemoryComesBack) {
  use_test_display();
  std::vector<std::size_t> memory;
  PageHarness harness;
  harness.extra["note_memory"] = [&](InvokeMessage& message, Application&) {
    memory.push_back(resident_kib());
    message.resolve("null");
    return true;
  };
  const InvokeHandler page_side = harness.handler();
  const AssetFixture assets(AssetFiles{{"/index.html", page_with_script(PAGE_SCRIPT)}});
  auto app = ApplicationBuilder()
                 .invoke_handler([&](InvokeMessage message, StateRegistry& states) {
                   if (find_command(message.command) != nullptr) {
                     return invoke_handler(std::move(message), states);
                   }
                   return page_side(std::move(message), states);
                 })
                 .build(test_context(assets));
  ASSERT_TRUE(app) << app.error();
  // Half the calls write: on a disk-backed temporary directory SQLite's syncs would take the
  // test's time, not the bridge.
  const ScopedEnv memory_backed("TMPDIR", "/dev/shm");
  StorageFixture fixture(app->state());

  EXPECT_EQ(harness.run(*app, 240), 0);
  ASSERT_EQ(harness.reports.size(), 1u);
  EXPECT_EQ(harness.reports[0], json::parse(R"([
    {"failed": 0, "inOrder": true}, {"failed": 0, "inOrder": true},
    {"failed": 0, "inOrder": true}, {"failed": 0, "inOrder": true}
  ])"));
  // The calls ran in the order sent: the last one wrote last.
  EXPECT_EQ(RawDatabase(fixture).pref("load"), "9999");
  ASSERT_EQ(memory.size(), 4u);
  // After the first round has warmed everything up, further rounds leave nothing behind.
  EXPECT_LT(memory[3], memory[1] + 8 * 1024) << memory[1] << " KiB, then " << memory[3];
}

}  // namespace
}  // namespace velmoria::testing
