// A drag of the carrier slider: 50 consecutive save_pref calls as the settings view makes them,
// with the database in a rollback journal (as it was kept before) and in its write-ahead log,
// side by side. For each: the wall time the calling thread (the main thread, in the program) is
// held per save, and the syncs to disk. In the log's case the program's fold is armed as it is
// there (each commit restarts its wait, which never ends here), so its cost is in the saves.
// Then the fold itself, after each drag: once the writes have gone quiet, and at the end of the
// run, where it also empties the log. The syncs are counted by wrapping the C library's fsync and
// fdatasync, which SQLite calls for every sync; the figures hold for the file system of the
// temporary directory (TMPDIR), which should be a disk for them to mean anything.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "app/quiet_fold.hpp"
#include "commands/invoke_handler.hpp"
#include "storage/sqlite_statement.hpp"
#include "storage/storage_state.hpp"
#include "storage/write_ahead_log.hpp"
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

// The database in a fresh directory; none, with the benchmark skipped, when it cannot be opened.
std::shared_ptr<StorageState> open_or_skip(benchmark::State& state,
                                           const testing::TempDir& data_dir) {
  auto opened = open_storage(data_dir.path());
  if (!opened) {
    state.SkipWithError(opened.error().c_str());
    return nullptr;
  }
  return std::shared_ptr<StorageState>(std::move(*opened));
}

void BM_SavePrefDrag(benchmark::State& state, Journal journal) {
  const testing::TempDir data_dir;
  const std::shared_ptr<StorageState> storage = open_or_skip(state, data_dir);
  if (!storage) return;
  const testing::MainContextOwner main_thread;
  if (journal == Journal::Rollback) {
    auto switched = storage->conn.with_lock(
        [](SqliteConnection& conn) { return execute_batch(conn, "PRAGMA journal_mode = DELETE"); });
    if (!switched) {
      state.SkipWithError(switched.error().c_str());
      return;
    }
  } else {
    fold_when_quiet(*storage);
  }
  StateRegistry states;
  states.manage(storage);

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

// One drag of saves, then one fold timed: the time the main thread is held by it, and its syncs.
void BM_FoldAfterDrag(benchmark::State& state, FoldMode mode) {
  const testing::TempDir data_dir;
  const std::shared_ptr<StorageState> storage = open_or_skip(state, data_dir);
  if (!storage) return;
  StateRegistry states;
  states.manage(storage);
  const testing::MainContextOwner main_thread;

  std::int64_t syncs = 0;
  double longest_fold_ms = 0;
  int step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < SAVES_PER_DRAG; ++i) {
      if (save_pref(states, "carrier_frequency", std::to_string(200 + step++ % 200)) != "null") {
        state.SkipWithError("a save was refused");
      }
    }
    const std::int64_t syncs_before = sync_count.load();
    state.ResumeTiming();
    const auto started = std::chrono::steady_clock::now();
    const auto folded = storage->conn.with_lock(
        [mode](SqliteConnection& conn) { return fold_write_ahead_log(conn, mode); });
    const std::chrono::duration<double, std::milli> held =
        std::chrono::steady_clock::now() - started;
    syncs += sync_count.load() - syncs_before;
    longest_fold_ms = std::max(longest_fold_ms, held.count());
    if (!folded) state.SkipWithError(folded.error().c_str());
  }
  state.counters["syncs_per_fold"] =
      benchmark::Counter(static_cast<double>(syncs), benchmark::Counter::kAvgIterations);
  state.counters["longest_fold_ms"] = longest_fold_ms;
}

BENCHMARK_CAPTURE(BM_SavePrefDrag, rollback_journal, Journal::Rollback)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SavePrefDrag, write_ahead_log, Journal::WriteAheadLog)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FoldAfterDrag, when_quiet, FoldMode::WithoutWaiting)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_FoldAfterDrag, at_the_end, FoldMode::Truncating)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace velmoria

BENCHMARK_MAIN();
