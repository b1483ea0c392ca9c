#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <memory>
#include <optional>
#include <string>

#include "audio/audio_state.hpp"
#include "commands/invoke_handler.hpp"
#include "context/detector/context_detector.hpp"
#include "support/alsa_test_device.hpp"
#include "support/scoped_env.hpp"
#include "support/x11_client.hpp"
#include "support/xvfb.hpp"

extern char** environ;

namespace velmoria {
namespace {

// The states a dashboard poll touches, with an engine playing on a file device that discards its
// samples, and an X server whose focused window belongs to a child process.
struct PollSetup {
  PollSetup() : display("DISPLAY", xvfb.display()), client(xvfb.display()) {
    char* argv[] = {const_cast<char*>("sleep"), const_cast<char*>("3600"), nullptr};
    posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ);
    const xcb_window_t window = client.create_window();
    client.set_net_wm_name(window, "main.cpp - velmoria - Visual Studio Code");
    client.set_net_wm_pid(window, static_cast<std::uint32_t>(child));
    client.set_active_window(window);
    states.manage(audio);
    states.manage(detector);
    call("detect_context");
  }
  ~PollSetup() {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }

  // One call as the shell delivers it: name and JSON in, JSON text out.
  std::string call(const std::string& name) {
    std::string answer;
    InvokeMessage message;
    message.command = name;
    message.payload = nlohmann::json::object();
    message.window_label = "main";
    message.resolve = [&answer](const std::string& json) { answer = json; };
    message.reject = [&answer](const nlohmann::json& error) { answer = error.dump(); };
    invoke_handler(std::move(message), states);
    return answer;
  }

  testing::AlsaTestDevice alsa{testing::AlsaDeviceOptions{}};
  testing::Xvfb xvfb;
  testing::ScopedEnv display;
  testing::X11Client client;
  pid_t child = -1;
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

void BM_DetectContext(benchmark::State& state) {
  PollSetup& poll = setup();
  for (auto _ : state) benchmark::DoNotOptimize(poll.call("detect_context"));
}
BENCHMARK(BM_DetectContext)->Unit(benchmark::kMicrosecond);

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
