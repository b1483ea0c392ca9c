#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <memory>
#include <optional>
#include <string>

#include "audio/audio_state.hpp"
#include "commands/invoke_handler.hpp"
#include "commands/mapping_rules.hpp"
#include "commands/safety_state.hpp"
#include "context/detector/context_detector.hpp"
#include "storage/storage_state.hpp"
#include "support/alsa_test_device.hpp"
#include "support/child_process.hpp"
#include "support/main_context_owner.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/x11_client.hpp"
#include "support/xvfb.hpp"

namespace velmoria {
namespace {

// The states a dashboard poll touches, with an engine playing on a file device that discards its
// samples, a database in a temporary directory, and an X server whose focused window belongs to
// a child process.
struct PollSetup {
  PollSetup() : display("DISPLAY", xvfb.display()), client(xvfb.display()) {
    const xcb_window_t window = client.create_window();
    client.set_net_wm_name(window, "main.cpp - velmoria - Visual Studio Code");
    client.set_net_wm_pid(window, child.pid());
    client.set_active_window(window);
    states.manage(std::shared_ptr<StorageState>(std::move(*open_storage(data_dir.path()))));
    states.manage(audio);
    states.manage(detector);
    states.manage(std::make_shared<SafetyState>());
    states.manage(std::make_shared<MappingRules>());
    call("detect_context");
  }

  // One call as the shell delivers it: name and JSON in, JSON text out.
  std::string call(const std::string& name, nlohmann::json payload = nlohmann::json::object()) {
    std::string answer;
    InvokeMessage message;
    message.command = name;
    message.payload = std::move(payload);
    message.window_label = "main";
    message.resolve = [&answer](const std::string& json) { answer = json; };
    message.reject = [&answer](const nlohmann::json& error) { answer = error.dump(); };
    invoke_handler(std::move(message), states);
    return answer;
  }

  // Exactly `count` mappings, half of each pattern type, none matching the focused window, so a
  // detection tries them all before the built-in classification.
  void store_mappings(std::int64_t count) {
    for (const nlohmann::json& stored : nlohmann::json::parse(call("get_mappings"))) {
      call("delete_mapping", {{"id", stored["id"]}});
    }
    for (std::int64_t i = 0; i < count; ++i) {
      call("save_mapping", {{"mapping",
                             {{"pattern", "Unrelated " + std::to_string(i)},
                              {"pattern_type", i % 2 == 0 ? "app" : "window"},
                              {"context_type", "Writing"},
                              {"beat_type", "Alpha"},
                              {"beat_frequency", 9.5},
                              {"enabled", true}}}});
    }
  }

  testing::AlsaTestDevice alsa{testing::AlsaDeviceOptions{}};
  testing::TempDir data_dir;
  testing::Xvfb xvfb;
  testing::ScopedEnv display;
  testing::X11Client client;
  testing::Child child{"sleep", "3600"};
  testing::MainContextOwner main_thread;
  StateRegistry states;
  std::shared_ptr<AudioState> audio = std::make_shared<AudioState>();
  std::shared_ptr<ContextDetector> detector = std::make_shared<ContextDetector>();
};

PollSetup& setup() {
  static PollSetup instance;
  return instance;
}

void BM_GetStatus(benchmark::State& state) {
  PollSetup& poll = setup();
  for (auto _ : state) benchmark::DoNotOptimize(poll.call("get_status"));
}
BENCHMARK(BM_GetStatus)->Unit(benchmark::kMicrosecond);

// The argument is the number of stored mappings.
void BM_DetectContext(benchmark::State& state) {
  PollSetup& poll = setup();
  poll.store_mappings(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(poll.call("detect_context"));
}
BENCHMARK(BM_DetectContext)->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond);

// The window query failing at once, as with no X server reachable.
void BM_DetectContextWithoutDisplay(benchmark::State& state) {
  PollSetup& poll = setup();
  testing::ScopedEnv no_display("DISPLAY", std::nullopt);
  for (auto _ : state) benchmark::DoNotOptimize(poll.call("detect_context"));
}
BENCHMARK(BM_DetectContextWithoutDisplay)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmoria

BENCHMARK_MAIN();
