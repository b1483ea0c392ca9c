// Start-up cost of the program beside the floor, a minimal WebKitGTK program that serves the
// same page from a custom scheme: time from exec to the success line and to the page's
// load-finished, and the peak memory of the program and of its web process. Each iteration is a
// fresh process with a fresh data directory under Xvfb.

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "app/run.hpp"
#include "config/embedded_assets.hpp"
#include "shell/asset_protocol.hpp"
#include "support/alsa_test_device.hpp"
#include "support/child_processes.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "tray_desktop.hpp"

using namespace velmoria;

namespace {

// One binary plays two roles, chosen by main: without a mode argument it runs the benchmarks, and
// with one it becomes the measured child. start_child makes two pipes, forks and re-executes the
// binary, then times the success line itself as it reads the child's stdout. The child sends a
// single text line with its load time and two memory peaks through the descriptor named in this
// environment variable, and exits. measure turns the results of all iterations into counters.
constexpr const char* REPORT_FD = "VELMORIA_BENCH_REPORT_FD";
constexpr const char* SUCCESS_TEXT = "started successfully";

// Parent and child readings can be subtracted because on Linux the steady clock is one monotonic
// clock for all processes.
std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// VmHWM of a process, in kB.
long peak_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // The match is at the start of the line only. atol skips the padding and stops at the unit, so
    // "VmHWM:    20480 kB" gives 20480.
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// Returns the first child with the web process's name, or 0 if there is none. There is no /proc/0,
// so peak_kib then reports 0 as well.
pid_t web_process_of(pid_t parent) {
  for (const auto& child : velmoria::testing::child_processes(parent)) {
    if (child.name == velmoria::testing::WEB_PROCESS_NAME) return child.pid;
  }
  return 0;
}

// In the child: once the page has loaded, the time and, after a moment to settle, both peaks.
void report_loaded() {
  // Taken before the timer is set, so the settling time raises the peaks but never the load time.
  const std::int64_t loaded = now_ns();
  g_timeout_add(
      500,
      [](gpointer data) -> gboolean {
        const auto* loaded = static_cast<std::int64_t*>(data);
        const int fd = std::atoi(std::getenv(REPORT_FD));
        std::string line = std::to_string(*loaded) + " " + std::to_string(peak_kib(getpid())) +
                           " " + std::to_string(peak_kib(web_process_of(getpid()))) + "\n";
        (void)!write(fd, line.data(), line.size());
        // Ends the process at once, without exit handlers or destructors, so no teardown runs
        // after the report.
        _exit(0);
      },
      new std::int64_t(loaded));
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) report_loaded();
}

void watch_load(WebKitWebView* web_view) {
  // The page may have finished before this is called, and then no further load-changed signal
  // would come. A view that has not begun loading is also not loading, so the progress must have
  // reached 1.0 too.
  if (!webkit_web_view_is_loading(web_view) &&
      webkit_web_view_get_estimated_load_progress(web_view) >= 1.0) {
    report_loaded();
    return;
  }
  g_signal_connect(web_view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

[[noreturn]] void run_program_child() {
  Application app = build_application(application_builder());
  app.run([](Application& app, RunEvent event) {
    if (event != RunEvent::Ready) return;
    for (const Window& window : app.windows()) watch_load(window.web_view());
  });
  // Reached only if the event loop returns before the report timer has ended the process.
  std::exit(1);
}

void serve_floor(WebKitURISchemeRequest* request, gpointer) {
  static const AssetTable table = embedded_asset_table();
  // Served as the program serves it, less the policy.
  const auto asset = serve_asset(table, std::nullopt, webkit_uri_scheme_request_get_path(request));
  if (!asset) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, asset.error().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // g_bytes_new copies the body, so the stream does not depend on the local asset. The request
  // holds its own reference to the stream, which lets both be released here.
  GBytes* data = g_bytes_new(asset->body.data(), asset->body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(asset->body.size()),
                                   asset->content_type.c_str());
  g_object_unref(stream);
  g_bytes_unref(data);
}

// The floor: one hidden window, one web view, one page from a custom scheme; nothing else.
[[noreturn]] void run_floor_child() {
  gtk_init(nullptr, nullptr);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "floor", serve_floor, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), "floor");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 420, 640);
  GtkWidget* web_view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), web_view);
  g_signal_connect(web_view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(web_view), "floor://localhost/index.html");
  gtk_main();
  std::exit(1);
}

struct Measurement {
  double success_ms = 0;
  double loaded_ms = 0;
  double peak_mib = 0;
  double web_peak_mib = 0;
};

// Starts this executable in child mode and waits for its report.
Measurement start_child(const char* mode) {
  velmoria::testing::TempDir data;
  // Set before the fork so that the child inherits it, as is the report descriptor's number below.
  velmoria::testing::ScopedEnv data_home("XDG_DATA_HOME", data.path().string());
  int report[2];
  int output[2];
  if (pipe(report) != 0 || pipe(output) != 0) std::abort();
  velmoria::testing::ScopedEnv fd_env(REPORT_FD, std::to_string(report[1]));
  const std::int64_t start = now_ns();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(output[1], STDOUT_FILENO);
    close(output[0]);
    close(report[0]);
    // The mode is the only argument after the name, which gives the argc of 2 that main tests for.
    execl("/proc/self/exe", "startup_bench", mode, static_cast<char*>(nullptr));
    _exit(127);
  }
  // While the parent held these write ends, its reads would never see end of file, and a child
  // that died early would cost the whole poll timeout.
  close(report[1]);
  close(output[1]);

  Measurement measured;
  std::string out;
  std::string line;
  pollfd fds[2] = {{output[0], POLLIN, 0}, {report[0], POLLIN, 0}};
  bool done = false;
  // The 30 seconds bound each wait, not the whole run: any output starts them afresh.
  while (!done && poll(fds, 2, 30000) > 0) {
    char buffer[4096];
    // Any event leads to a read, not just POLLIN, since a hang-up arrives as POLLHUP and the read
    // then returns 0.
    if (fds[0].revents != 0) {
      ssize_t n = read(output[0], buffer, sizeof buffer);
      if (n > 0) {
        // Text is gathered because the success line may be split between two reads. Reading goes
        // on after it is found, so the child cannot block on a full pipe.
        out.append(buffer, static_cast<size_t>(n));
        if (measured.success_ms == 0 && out.find(SUCCESS_TEXT) != std::string::npos) {
          measured.success_ms = static_cast<double>(now_ns() - start) / 1e6;
        }
      } else {
        // poll ignores negative descriptors. Without this, a closed output would wake the loop
        // continuously until the report came.
        fds[0].fd = -1;
      }
    }
    if (fds[1].revents != 0) {
      ssize_t n = read(report[0], buffer, sizeof buffer);
      if (n <= 0) break;
      line.append(buffer, static_cast<size_t>(n));
      if (line.find('\n') != std::string::npos) done = true;
    }
  }
  long long loaded = 0;
  long peak = 0;
  long web_peak = 0;
  std::sscanf(line.c_str(), "%lld %ld %ld", &loaded, &peak, &web_peak);
  // With a start of 4200000000 ns, the report "5000000000 204800 102400" gives 800 ms, 200 MiB and
  // 100 MiB.
  measured.loaded_ms = static_cast<double>(loaded - start) / 1e6;
  measured.peak_mib = static_cast<double>(peak) / 1024.0;
  measured.web_peak_mib = static_cast<double>(web_peak) / 1024.0;
  close(report[0]);
  close(output[0]);
  // Reaps the child before the return removes its data directory.
  waitpid(pid, nullptr, 0);
  return measured;
}

void measure(benchmark::State& state, const char* mode) {
  Measurement total;
  for (auto _ : state) {
    Measurement one = start_child(mode);
    // The benchmark's manual time is in seconds, and it covers exec to load only, not the settling
    // or the clean-up.
    state.SetIterationTime(one.loaded_ms / 1e3);
    total.success_ms += one.success_ms;
    total.loaded_ms += one.loaded_ms;
    // Peaks keep the highest of all iterations, while the times are summed and averaged below.
    total.peak_mib = std::max(total.peak_mib, one.peak_mib);
    total.web_peak_mib = std::max(total.web_peak_mib, one.web_peak_mib);
  }
  const double n = static_cast<double>(state.iterations());
  // The floor child prints no success line, so its sum stays 0 and the counter is left out.
  if (total.success_ms > 0) state.counters["success_ms"] = total.success_ms / n;
  state.counters["loaded_ms"] = total.loaded_ms / n;
  state.counters["peak_MiB"] = total.peak_mib;
  state.counters["web_peak_MiB"] = total.web_peak_mib;
}

void BM_ProgramStartup(benchmark::State& state) {
  measure(state, "--program");
}
void BM_FloorStartup(benchmark::State& state) {
  measure(state, "--floor");
}

BENCHMARK(BM_ProgramStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FloorStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  // Child modes come before the desktop and sound device are created, so a child uses those
  // inherited through its environment and does not start its own. Neither call returns.
  if (argc == 2 && std::strcmp(argv[1], "--program") == 0) run_program_child();
  if (argc == 2 && std::strcmp(argv[1], "--floor") == 0) run_floor_child();

  // One desktop with a tray host, and one sound device, for every child.
  const velmoria::testing::TrayDesktop desktop;
  const velmoria::testing::AlsaTestDevice alsa;

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
