// Loading recorded input: a file in frame order and the same file written backwards, which must cost the same.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/input_script.h"

namespace {

using namespace cadence;

std::string script_text(int events, bool backwards) {
  std::string text;
  for (int i = 0; i < events; ++i) text += std::to_string(backwards ? events - i : i) + " tap C\n";
  return text;
}

void BM_InputScriptParse(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  const std::string text = script_text(n, state.range(1) != 0);
  for (auto _ : state) {
    InputScript s = InputScript::parse(text);
    benchmark::DoNotOptimize(s.last_frame());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_InputScriptParse)->ArgNames({"events", "backwards"})->ArgsProduct({{1 << 10, 1 << 14, 1 << 17}, {0, 1}});

}  // namespace
