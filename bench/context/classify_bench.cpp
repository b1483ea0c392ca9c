#include <benchmark/benchmark.h>

#include "context/detector/classify.hpp"

namespace velmoria {
namespace {

// Each case stops at a later source: exact name, a late title rule, the loose step, the hour.
void BM_classify(benchmark::State& state, const char* app, const char* title) {
  ContextDetector detector;
  for (auto _ : state) benchmark::DoNotOptimize(classify(detector, app, title));
}

BENCHMARK_CAPTURE(BM_classify, exact, "kitty", "~/src: nvim main.cpp");
BENCHMARK_CAPTURE(BM_classify, last_rule, "unlisted", "Reader: Chapter 4");
BENCHMARK_CAPTURE(BM_classify, loose, "slack", "general | Acme workspace");
BENCHMARK_CAPTURE(BM_classify, time_of_day, "firefox",
                  "Quarterly report draft for the review board - Mozilla Firefox");
BENCHMARK_CAPTURE(BM_classify, unknown, "Unknown", "Unknown");

}  // namespace
}  // namespace velmoria

BENCHMARK_MAIN();
