// The benchmarks run with every module's types registered, as the game does.
#include <benchmark/benchmark.h>

#include "app/game_types.h"

int main(int argc, char** argv) {
  cadence::app::register_game_types();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
