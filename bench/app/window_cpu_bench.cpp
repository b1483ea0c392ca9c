// CPU of the shown window while a beat plays: the program with its window on the dashboard,
// past the safety gate and the tour, with the activity icon and the scroll hint pulsing. Over a
// fixed time it reads the CPU time of the program and of all its processes (the web and network
// processes) from /proc, once with the web view's hardware-acceleration policy at always (GPU
// compositing, software GL where there is no GPU) and once at never. Each iteration is a fresh
// process with a fresh data directory under Xvfb; the sound device takes samples in real time.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "app/run.hpp"
#include "support/alsa_test_device.hpp"
#include "support/child_processes.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "tray_desktop.hpp"

using namespace velmoria;

namespace {

constexpr const char* REPORT_FD = "VELMORIA_BENCH_REPORT_FD";
constexpr const char* PLAYING = "playing";
// After the dashboard first plays: the first polls and the session tick settle.
constexpr auto SETTLE = std::chrono::seconds(3);
constexpr auto MEASURED = std::chrono::seconds(10);
constexpr int READY_TIMEOUT_MS = 60000;

// One step of a person's way to the playing dashboard; answers where the page stands.
constexpr const char* STEP_SCRIPT = R"JS((() => {
  const button = (text) =>
    [...document.querySelectorAll('button')].find((b) => b.innerText.trim() === text);
  const agree = button('I Agree — Continue');
  if (agree) {
    for (const box of document.querySelectorAll('input[type=checkbox]')) if (!box.checked) box.click();
    const text = document.querySelector('div.overflow-y-auto');
    if (text) text.scrollTop = text.scrollHeight;
    if (!agree.disabled) agree.click();
    return 'gate';
  }
  const next = button('Next') || button('Get Started');
  if (next) {
    next.click();
    return 'tour';
  }
  const pulsing = document.querySelectorAll('.animate-pulse').length;
  const header = document.querySelector('header button');
  return pulsing === 2 && header && header.innerText.trim() === 'Pause' ? 'playing' : 'waiting';
})())JS";

void step_page(WebKitWebView* web_view);

void on_step_done(GObject* source, GAsyncResult* result, gpointer) {
  auto* web_view = WEBKIT_WEB_VIEW(source);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(web_view, result, &error);
  std::string where;
  if (value != nullptr) {
    char* text = jsc_value_to_string(value);
    where = text;
    g_free(text);
    g_object_unref(value);
  }
  if (error != nullptr) g_error_free(error);
  if (where == PLAYING) {
    const int fd = std::atoi(std::getenv(REPORT_FD));
    (void)!write(fd, "ready\n", 6);
    return;
  }
  g_timeout_add(
      200,
      [](gpointer data) -> gboolean {
        step_page(WEBKIT_WEB_VIEW(data));
        return G_SOURCE_REMOVE;
      },
      web_view);
}

void step_page(WebKitWebView* web_view) {
  webkit_web_view_evaluate_javascript(web_view, STEP_SCRIPT, -1, nullptr, nullptr, nullptr,
                                      on_step_done, nullptr);
}

// The program as main() runs it, its window shown as the tray shows it.
[[noreturn]] void run_program_child(bool hardware_acceleration) {
  Application app =
      build_application(application_builder().hardware_acceleration(hardware_acceleration));
  app.run([](Application& app, RunEvent event) {
    if (event != RunEvent::Ready) return;
    auto main = app.window("main");
    if (!main || !main->show() || !main->set_focus()) std::exit(2);
    step_page(main->web_view());
  });
  std::exit(1);
}

struct ProcessTimes {
  long ticks = 0;  // user and system time
  long threads = 0;
};

// The process and every descendant, by pid.
void collect_times(pid_t pid, std::map<pid_t, ProcessTimes>& times) {
  // pid (comm) state ppid ... utime(14) stime(15) ... num_threads(20): fields after the name.
  const std::string stat = velmoria::testing::read_file("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  ProcessTimes process;
  for (int index = 3; index <= 20 && fields >> field; ++index) {
    if (index == 14 || index == 15) process.ticks += std::stol(field);
    if (index == 20) process.threads = std::stol(field);
  }
  times[pid] = process;
  for (const auto& child : velmoria::testing::child_processes(pid)) collect_times(child.pid, times);
}

struct Measurement {
  bool ready = false;
  double cpu_percent = 0;      // of one core, all processes
  double program_percent = 0;  // the program's own process
  double threads = 0;          // all processes, at the end
};

Measurement measure_once(const char* policy) {
  velmoria::testing::TempDir data;
  velmoria::testing::ScopedEnv data_home("XDG_DATA_HOME", data.path().string());
  int report[2];
  if (pipe(report) != 0) std::abort();
  velmoria::testing::ScopedEnv fd_env(REPORT_FD, std::to_string(report[1]));
  const std::string output = (data.path() / "output.txt").string();
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    close(report[0]);
    execl("/proc/self/exe", "window_cpu_bench", "--program", policy, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(report[1]);

  Measurement measured;
  pollfd ready{report[0], POLLIN, 0};
  char buffer[16];
  measured.ready = poll(&ready, 1, READY_TIMEOUT_MS) > 0 && read(report[0], buffer, 6) == 6;
  if (measured.ready) {
    std::this_thread::sleep_for(SETTLE);
    std::map<pid_t, ProcessTimes> before;
    std::map<pid_t, ProcessTimes> after;
    collect_times(pid, before);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(MEASURED);
    collect_times(pid, after);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double ticks_per_second = static_cast<double>(sysconf(_SC_CLK_TCK));
    long all_ticks = 0;
    for (const auto& [process, times] : after) {
      const auto earlier = before.find(process);
      all_ticks += times.ticks - (earlier == before.end() ? 0 : earlier->second.ticks);
      measured.threads += static_cast<double>(times.threads);
    }
    const long own_ticks = after[pid].ticks - before[pid].ticks;
    measured.cpu_percent = 100.0 * static_cast<double>(all_ticks) / ticks_per_second / seconds;
    measured.program_percent = 100.0 * static_cast<double>(own_ticks) / ticks_per_second / seconds;
  } else {
    std::fprintf(stderr, "the dashboard never played; the program wrote:\n%s\n",
                 velmoria::testing::read_file(output).c_str());
  }
  close(report[0]);
  kill(-pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return measured;
}

void BM_ShownPlayingWindow(benchmark::State& state, const char* policy) {
  Measurement total;
  for (auto _ : state) {
    const Measurement one = measure_once(policy);
    if (!one.ready) {
      state.SkipWithError("the dashboard never played");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(MEASURED).count());
    total.cpu_percent += one.cpu_percent;
    total.program_percent += one.program_percent;
    total.threads += one.threads;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cpu_pct"] = total.cpu_percent / n;
  state.counters["program_pct"] = total.program_percent / n;
  state.counters["web_and_network_pct"] = (total.cpu_percent - total.program_percent) / n;
  state.counters["threads"] = total.threads / n;
}

BENCHMARK_CAPTURE(BM_ShownPlayingWindow, acceleration_always, "always")
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ShownPlayingWindow, acceleration_never, "never")
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--program") == 0) {
    run_program_child(std::strcmp(argv[2], "always") == 0);
  }

  // One desktop with a tray host, and one sound device, for every child.
  const velmoria::testing::TrayDesktop desktop;
  velmoria::testing::AlsaDeviceOptions real_time;
  real_time.real_time = true;
  velmoria::testing::AlsaTestDevice alsa(real_time);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
