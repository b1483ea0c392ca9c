// A drag of the carrier slider: 50 consecutive save_pref calls as the settings view makes them,
// with the database in a rollback journal (as it was kept before) and in its write-ahead log,
// side by side. For each: the wall time the calling thread (the main thread, in the program) is
// held per save, and the syncs to disk. The syncs are counted by wrapping the C library's fsync
// and fdatasync, which SQLite calls for every sync; the figures hold for the file system of the
// temporary directory (TMPDIR), which should be a disk for them to mean anything.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "commands/invoke_handler.hpp"
#include "storage/sqlite_statement.hpp"
#include "storage/storage_state.hpp"
#include "support/main_context_owner.hpp"
#include "support/temp_dir.hpp"

namespace {

std::atomic<std::int64_t> sync_count{0};

using SyncFunction = int (*)(int);

SyncFunction next_definition(const char* name) {
  return reinterpret_cast<SyncFunction>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// These come before the C library's in the program's symbol lookup, so SQLite calls them.
extern "C" int fsync(int fd) {
  static const SyncFunction library_fsync = next_definition("fsync");
  sync_count.fetch_add(1, std::memory_order_relaxed);
  return library_fsync(fd);
}

extern "C" int fdatasync(int fd) {
  static const SyncFunction library_fdatasync = next_definition("fdatasync");
  sync_count.fetch_add(1, std::memory_order_relaxed);
  return library_fdatasync(fd);
}

namespace velmoria {
namespace {

constexpr int SAVES_PER_DRAG = 50;

enum class Journal { Rollback, WriteAheadLog };

// The answer of one call as the shell delivers it; empty when it was rejected.
std::string save_pref(StateRegistry& states, const std::string& key, const std::string& value) {
  std::string answer;
  InvokeMessage message;
  message.command = "save_pref";
  message.payload = nlohmann::json{{"key", key}, {"value", value}};
  message.window_label = "main";
  message.resolve = [&answer](const std::string& json) { answer = json; };
  message.reject = [](const nlohmann::json&) {};
  invoke_handler(std::move(message), states);
  return answer;
}

void BM_SavePrefDrag(benchmark::State& state, Journal journal) {
  testing::TempDir data_dir;
  auto opened = open_storage(data_dir.path());
  if (!opened) {
    state.SkipWithError(opened.error().c_str());
    return;
  }
  std::shared_ptr<StorageState> storage(std::move(*opened));
  if (journal == Journal::Rollback) {
    auto switched = storage->conn.with_lock(
        [](SqliteConnection& conn) { return execute_batch(conn, "PRAGMA journal_mode = DELETE"); });
    if (!switched) {
      state.SkipWithError(switched.error().c_str());
      return;
    }
  }
  StateRegistry states;
  states.manage(storage);
  const testing::MainContextOwner main_thread;

  std::int64_t syncs = 0;
  double held_ms = 0;
  double longest_save_ms = 0;
  int step = 0;
  for (auto _ : state) {
    const std::int64_t syncs_before = sync_count.load();
    for (int i = 0; i < SAVES_PER_DRAG; ++i) {
      const auto started = std::chrono::steady_clock::now();
      const std::string answer =
          save_pref(states, "carrier_frequency", std::to_string(200 + step++ % 200));
      const std::chrono::duration<double, std::milli> held =
          std::chrono::steady_clock::now() - started;
      held_ms += held.count();
      longest_save_ms = std::max(longest_save_ms, held.count());
      if (answer != "null") state.SkipWithError("a save was refused");
    }
    syncs += sync_count.load() - syncs_before;
  }
  if (syncs == 0 && journal == Journal::Rollback) {
    state.SkipWithError("no sync was counted: the wrappers were not called");
  }
  const double saves = static_cast<double>(state.iterations()) * SAVES_PER_DRAG;
  state.counters["syncs_per_drag"] =
      benchmark::Counter(static_cast<double>(syncs), benchmark::Counter::kAvgIterations);
  state.counters["syncs_per_save"] = static_cast<double>(syncs) / saves;
  state.counters["mean_save_ms"] = held_ms / saves;
  state.counters["longest_save_ms"] = longest_save_ms;
}

BENCHMARK_CAPTURE(BM_SavePrefDrag, rollback_journal, Journal::Rollback)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SavePrefDrag, write_ahead_log, Journal::WriteAheadLog)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace velmoria

BENCHMARK_MAIN();
