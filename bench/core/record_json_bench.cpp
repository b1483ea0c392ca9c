#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/record_json.hpp"

namespace velmoria {
namespace {

// The answer of get_mappings for a long list of mappings.
void BM_ContextMappingsJson(benchmark::State& state) {
  std::vector<ContextMapping> mappings;
  for (int i = 0; i < state.range(0); ++i) {
    mappings.push_back(ContextMapping{i, "pattern " + std::to_string(i), "app", "Coding", "Beta",
                                      15.5f, i % 2 == 0});
  }
  for (auto _ : state) benchmark::DoNotOptimize(context_mappings_json(mappings));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ContextMappingsJson)->Arg(1)->Arg(100);

// The mapping argument of save_mapping, from parsed JSON to the record.
void BM_ReadContextMapping(benchmark::State& state) {
  const nlohmann::json value = nlohmann::json::parse(
      R"({"id":null,"pattern":"code","pattern_type":"app","context_type":"Coding",)"
      R"("beat_type":"Beta","beat_frequency":15.5,"enabled":true})");
  for (auto _ : state) benchmark::DoNotOptimize(read_context_mapping(value));
}
BENCHMARK(BM_ReadContextMapping);

}  // namespace
}  // namespace velmoria

BENCHMARK_MAIN();
