// Round trip of a small command from the page through the shell's bridge, beside the floor: a
// bare script message with reply that echoes its value in the same web view. Figures are
// counters in microseconds.
#include <benchmark/benchmark.h>
#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "fixture/shell_harness.hpp"
#include "fixture/test_context.hpp"
#include "shell/application.hpp"

namespace velmoria {
namespace {

constexpr int CALLS = 5000;

constexpr int WARM_UP = 250;

constexpr int BLOCK = 50;

// Calls run back to back in alternating blocks of floor and command calls, so both see the same
// machine load. Within a block the time from one arrival on the native side to the next is one
// full round trip: the reply, the page's promise and the next call of the same kind.
const char* PAGE_SCRIPT = R"JS(
const CALLS = %CALLS%;
const BLOCK = %BLOCK%;
const floorChannel = window.webkit.messageHandlers.bench_echo;
(async () => {
  for (let done = 0; done < CALLS; done += BLOCK) {
    for (let i = 0; i < BLOCK; ++i) await floorChannel.postMessage("x");
    for (let i = 0; i < BLOCK; ++i) await shell.invoke("get_status", {});
  }
  await finish();
})();
)JS";

using Clock = std::chrono::steady_clock;

struct Figures {
  double median_us = 0;
  double p99_us = 0;
  double mean_us = 0;
};

struct Arrival {
  bool floor;
  Clock::time_point at;
};

// The round trips of one kind of call, after the warm-up.
Figures figures(const std::vector<Arrival>& arrivals, bool floor) {
  std::vector<double> trips;
  for (std::size_t i = 2 * WARM_UP + 1; i < arrivals.size(); ++i) {
    if (arrivals[i - 1].floor != floor || arrivals[i].floor != floor) continue;
    trips.push_back(
        std::chrono::duration<double, std::micro>(arrivals[i].at - arrivals[i - 1].at).count());
  }
  if (trips.empty()) return {};
  double sum = 0;
  for (const double trip : trips) sum += trip;
  std::sort(trips.begin(), trips.end());
  const auto at = [&](double q) {
    return trips[std::min(trips.size() - 1, static_cast<std::size_t>(q * trips.size()))];
  };
  return {at(0.5), at(0.99), sum / static_cast<double>(trips.size())};
}

gboolean echo(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
              gpointer arrivals) {
  static_cast<std::vector<Arrival>*>(arrivals)->push_back({true, Clock::now()});
  webkit_script_message_reply_return_value(reply, value);
  return TRUE;
}

void BM_BridgeRoundTrip(benchmark::State& state) {
  testing::use_test_display();
  std::string script(PAGE_SCRIPT);
  script.replace(script.find("%CALLS%"), 7, std::to_string(CALLS + WARM_UP));
  script.replace(script.find("%BLOCK%"), 7, std::to_string(BLOCK));
  const testing::AssetFixture assets(
      testing::AssetFiles{{"/index.html", testing::page_with_script(script)}});
  std::vector<Arrival> arrivals;
  for (auto _ : state) {
    testing::PageHarness harness;
    harness.extra["get_status"] = [&](InvokeMessage& message, Application&) {
      arrivals.push_back({false, Clock::now()});
      message.resolve(
          R"({"context_type":"Coding","beat_type":"Beta","volume":0.025,"is_playing":true})");
      return true;
    };
    auto app = ApplicationBuilder()
                   .invoke_handler(harness.handler())
                   .setup([&](Application& app) -> Result<void> {
                     // The floor's channel, on the main window's own content manager.
                     for (const Window& window : app.windows()) {
                       WebKitUserContentManager* manager =
                           webkit_web_view_get_user_content_manager(window.web_view());
                       webkit_user_content_manager_register_script_message_handler_with_reply(
                           manager, "bench_echo", nullptr);
                       g_signal_connect(manager, "script-message-with-reply-received::bench_echo",
                                        G_CALLBACK(echo), &arrivals);
                     }
                     return {};
                   })
                   .build(testing::test_context(assets));
    if (!app) {
      state.SkipWithError(app.error().c_str());
      return;
    }
    if (harness.run(*app, 300) != 0) {
      state.SkipWithError("the page did not finish");
      return;
    }
  }
  const Figures floor = figures(arrivals, true);
  const Figures invoke = figures(arrivals, false);
  state.counters["floor_median_us"] = floor.median_us;
  state.counters["floor_p99_us"] = floor.p99_us;
  state.counters["floor_mean_us"] = floor.mean_us;
  state.counters["invoke_median_us"] = invoke.median_us;
  state.counters["invoke_p99_us"] = invoke.p99_us;
  state.counters["invoke_mean_us"] = invoke.mean_us;
  state.counters["median_ratio"] = invoke.median_us / floor.median_us;
  state.counters["calls_each"] = CALLS;
}

BENCHMARK(BM_BridgeRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmoria

BENCHMARK_MAIN();
