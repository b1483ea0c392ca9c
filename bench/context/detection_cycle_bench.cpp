#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/perf_event.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "commands/detect_context.hpp"
#include "commands/storage_commands.hpp"
#include "context/platform/active_window.hpp"
#include "storage/storage_state.hpp"
#include "support/child_process.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/x11_client.hpp"
#include "support/xvfb.hpp"

namespace velmoria {
namespace {

// One X server with a focused window owned by a child process, shared by every benchmark.
struct Desktop {
  Desktop() : display("DISPLAY", xvfb.display()), client(xvfb.display()) {
    const xcb_window_t window = client.create_window();
    client.set_net_wm_name(window, "Zoom: Weekly Meeting");
    client.set_net_wm_pid(window, child.pid());
    client.set_active_window(window);
  }
  testing::Xvfb xvfb;
  testing::ScopedEnv display;
  testing::X11Client client;
  testing::Child child{"sleep", "3600"};
};

Desktop& desktop() {
  static Desktop instance;
  return instance;
}

// Counts the instructions this thread executes in user space, the client's own share of a query
// (the X server's work and the kernel's are left out). Reports nothing where the counter is
// unavailable.
class ClientInstructions {
 public:
  explicit ClientInstructions(benchmark::State& state) : state_(state) {
    perf_event_attr attr{};
    attr.type = PERF_TYPE_HARDWARE;
    attr.size = sizeof attr;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    start_ = count();
  }
  ~ClientInstructions() {
    if (fd_ < 0) return;
    state_.counters["client_instructions"] = benchmark::Counter(
        static_cast<double>(count() - start_), benchmark::Counter::kAvgIterations);
    close(fd_);
  }

 private:
  std::uint64_t count() const {
    std::uint64_t value = 0;
    if (fd_ >= 0 && read(fd_, &value, sizeof value) != sizeof value) value = 0;
    return value;
  }
  benchmark::State& state_;
  int fd_ = -1;
  std::uint64_t start_ = 0;
};

// The least a client can do for one query: the five atoms pipelined, then the active window,
// title and process-id properties one after another, and the process name from /proc.
std::size_t minimal_query(xcb_connection_t* connection) {
  static constexpr std::array<std::string_view, 5> names = {
      "_NET_ACTIVE_WINDOW", "_NET_WM_NAME", "WM_NAME", "_NET_WM_PID", "UTF8_STRING"};
  std::array<xcb_intern_atom_cookie_t, 5> cookies;
  for (std::size_t i = 0; i < names.size(); ++i) {
    cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(names[i].size()),
                                 names[i].data());
  }
  std::array<xcb_atom_t, 5> atoms;
  for (std::size_t i = 0; i < names.size(); ++i) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
    atoms[i] = reply->atom;
    std::free(reply);
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const auto get = [&](xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                       std::uint32_t length) {
    return xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, length), nullptr);
  };
  xcb_get_property_reply_t* active = get(root, atoms[0], XCB_ATOM_WINDOW, 1);
  const xcb_window_t window = *static_cast<std::uint32_t*>(xcb_get_property_value(active));
  std::free(active);
  xcb_get_property_reply_t* title = get(window, atoms[1], atoms[4], 1024);
  std::size_t size = static_cast<std::size_t>(xcb_get_property_value_length(title));
  std::free(title);
  xcb_get_property_reply_t* pid = get(window, atoms[3], XCB_ATOM_CARDINAL, 1);
  const std::string path =
      "/proc/" + std::to_string(*static_cast<std::uint32_t*>(xcb_get_property_value(pid))) +
      "/comm";
  std::free(pid);
  char comm[64];
  const int fd = open(path.c_str(), O_RDONLY);
  size += static_cast<std::size_t>(read(fd, comm, sizeof comm));
  close(fd);
  return size;
}

void BM_floor_fresh_connection(benchmark::State& state) {
  desktop();
  const ClientInstructions counter(state);
  for (auto _ : state) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    benchmark::DoNotOptimize(minimal_query(connection));
    xcb_disconnect(connection);
  }
}
BENCHMARK(BM_floor_fresh_connection);

void BM_floor_kept_connection(benchmark::State& state) {
  desktop();
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const ClientInstructions counter(state);
  for (auto _ : state) benchmark::DoNotOptimize(minimal_query(connection));
  xcb_disconnect(connection);
}
BENCHMARK(BM_floor_kept_connection);

// The window query alone, as the cycle makes it.
void BM_active_window(benchmark::State& state) {
  desktop();
  const ClientInstructions counter(state);
  for (auto _ : state) benchmark::DoNotOptimize(active_window());
}
BENCHMARK(BM_active_window);

// Standard output and error go to /dev/null while it lives: the cycle logs every call.
class QuietOutput {
 public:
  QuietOutput() {
    std::fflush(stdout);
    std::fflush(stderr);
    saved_out_ = dup(STDOUT_FILENO);
    saved_err_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close(null);
  }
  ~QuietOutput() {
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved_out_, STDOUT_FILENO);
    dup2(saved_err_, STDERR_FILENO);
    close(saved_out_);
    close(saved_err_);
  }

 private:
  int saved_out_;
  int saved_err_;
};

// A whole detect_context call; the window is a meeting, so the beat stays paused and no engine
// runs beside the measurement. The argument is the number of stored mappings, none of which
// matches, so each cycle tries them all before the built-in classification.
void BM_detection_cycle(benchmark::State& state) {
  desktop();
  const testing::TempDir data_dir;
  const std::unique_ptr<StorageState> storage = std::move(*open_storage(data_dir.path()));
  AudioState audio;
  ContextDetector detector;
  SafetyState safety;
  MappingRules mappings;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    const ContextMapping mapping{std::nullopt,
                                 "Unrelated " + std::to_string(i),
                                 i % 2 == 0 ? "app" : "window",
                                 "Writing",
                                 "Alpha",
                                 9.5f,
                                 true};
    benchmark::DoNotOptimize(save_mapping(mapping, *storage, mappings));
  }
  const QuietOutput quiet;
  const ClientInstructions counter(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(detect_context(audio, detector, *storage, safety, mappings));
  }
}
BENCHMARK(BM_detection_cycle)->Arg(0)->Arg(50);

}  // namespace
}  // namespace velmoria

BENCHMARK_MAIN();
