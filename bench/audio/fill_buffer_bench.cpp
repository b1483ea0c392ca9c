// fill_buffer per frame beside the floor of its arithmetic: two sinf and two fmodf a frame.
// For instructions per frame: valgrind --tool=callgrind ./fill_buffer_bench, then divide the
// inclusive cost of fill_buffer or bare_loop by calls × FRAMES.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "audio/binaural/engine_cells.hpp"
#include "audio/binaural/phase_wrap.hpp"

namespace velmoria {
namespace {

constexpr std::size_t FRAMES = 1200;
constexpr float RATE = 48000.0f;
constexpr BeatProfile PROFILE{10.0f, 200.0f, 0.2f, BeatType::Alpha};

[[gnu::noinline]] void bare_loop(float& left, float& right, std::vector<float>& buffer) {
  const float inc_l = (195.0f * TWO_PI) / RATE;
  const float inc_r = (205.0f * TWO_PI) / RATE;
  for (std::size_t i = 0; i < buffer.size(); i += 2) {
    buffer[i] = sinf(left) * 0.2f;
    left = fmodf(left + inc_l, TWO_PI);
    buffer[i + 1] = sinf(right) * 0.2f;
    right = fmodf(right + inc_r, TWO_PI);
  }
}

benchmark::Counter per_frame(benchmark::State& state) {
  return benchmark::Counter(static_cast<double>(state.iterations() * FRAMES),
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FillBuffer(benchmark::State& state) {
  EngineCells cells(PROFILE);
  std::vector<float> buffer(FRAMES * 2);
  for (auto _ : state) {
    fill_buffer(cells, 2, RATE, buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["time_per_frame"] = per_frame(state);
}
BENCHMARK(BM_FillBuffer);

void BM_BareLoop(benchmark::State& state) {
  float left = 0.0f;
  float right = 0.0f;
  std::vector<float> buffer(FRAMES * 2);
  for (auto _ : state) {
    bare_loop(left, right, buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["time_per_frame"] = per_frame(state);
}
BENCHMARK(BM_BareLoop);

}  // namespace
}  // namespace velmoria

BENCHMARK_MAIN();
