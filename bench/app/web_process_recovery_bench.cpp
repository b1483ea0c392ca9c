// How long the program's page takes to come back when its web process is killed: from the kill
// to the first command of the reloaded page, beside the same for the page at launch (from the
// start of the event loop). The page runs in the program's own context with no command
// answered, so it starts as it does when every call fails. Figures are counters in milliseconds.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "app/build_context_thread.hpp"
#include "config/embedded_assets.hpp"
#include "fixture/shell_harness.hpp"
#include "shell/application.hpp"
#include "support/child_processes.hpp"

namespace velmoria {
namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double milliseconds(Clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

void BM_WebProcessRecovery(benchmark::State& state) {
  testing::use_test_display();
  auto context = build_context_on_thread(embedded_asset_table());
  if (!context || !*context) {
    state.SkipWithError("the context could not be built");
    return;
  }
  std::vector<double> launches;
  std::vector<double> recoveries;
  for (auto _ : state) {
    std::optional<Application> running;
    bool launched = false;
    bool terminated = false;
    Clock::time_point loop_start;
    Clock::time_point killed;
    auto app =
        ApplicationBuilder()
            .setup([&](Application& app) -> Result<void> {
              // Calls still on their way from the killed page arrive before this.
              WebKitWebView* view = app.windows().front().web_view();
              g_signal_connect_swapped(view, "web-process-terminated",
                                       G_CALLBACK(+[](bool* flag) { *flag = true; }), &terminated);
              return {};
            })
            .invoke_handler([&](InvokeMessage, StateRegistry&) {
              if (!launched) {
                launched = true;
                launches.push_back(milliseconds(Clock::now() - loop_start));
                killed = Clock::now();
                if (testing::kill_web_processes(::getpid()) == 0) running->exit(1);
              } else if (terminated) {
                recoveries.push_back(milliseconds(Clock::now() - killed));
                terminated = false;
                running->exit(0);
              }
              return false;
            })
            .build(**context);
    if (!app) {
      state.SkipWithError(app.error().c_str());
      return;
    }
    running = *app;
    loop_start = Clock::now();
    const int status = testing::PageHarness().run(*app);
    running.reset();
    if (status != 0) {
      state.SkipWithError("the page did not come back");
      return;
    }
  }
  state.counters["launch_first_call_median_ms"] = median(launches);
  state.counters["recovery_first_call_median_ms"] = median(recoveries);
  state.counters["recovery_first_call_max_ms"] =
      recoveries.empty() ? 0 : *std::max_element(recoveries.begin(), recoveries.end());
}

BENCHMARK(BM_WebProcessRecovery)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmoria

BENCHMARK_MAIN();
