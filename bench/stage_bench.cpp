// A whole stage played headless by the perfect bot: how much faster than real time it runs, what one frame costs,
// and whether frames allocate once the first judgements have filled the pools.
#include <benchmark/benchmark.h>

#include "allocations.h"
#include "engine/engine.h"
#include "stage/bots.h"
#include "stage/runner.h"
#include "stage/state/judgement.h"

namespace {

using namespace cadence;

EngineConfig bench_config() {
  auto dir = std::filesystem::temp_directory_path() / "cadence-stage-bench";
  return EngineConfig{CADENCE_CONTENT_DIR, dir, 1};
}

// One full run of stage 0 (an 80 s song) per iteration.
void BM_WholeStagePerfectBot(benchmark::State& state) {
  double simulated = 0;
  int frames = 0;
  for (auto _ : state) {
    Engine engine(bench_config());
    engine.log().set_stderr_silenced(true);
    stage::RunOptions options;
    options.stage = static_cast<int>(state.range(0));
    auto result = stage::run_stage(engine, options);
    if (result.end != stage::RunResult::End::Clear) state.SkipWithError("the perfect bot did not clear the stage");
    simulated += result.seconds;
    frames += result.frames;
  }
  state.counters["sim_s_per_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.counters["us/frame"] =
      benchmark::Counter(frames * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WholeStagePerfectBot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Frames in the middle of stage 0 with the bot playing: cost and allocations of each.
void BM_StageFrame(benchmark::State& state) {
  Engine engine(bench_config());
  engine.log().set_stderr_silenced(true);
  stage::RunOptions options;
  options.max_frames = 60 * 30;  // 30 s in: music playing, obstacles judged, pop-ups pooled, lists grown
  stage::run_stage(engine, options);
  auto bot = stage::make_bot("perfect", 1);
  std::vector<Key> keys;
  // Frames that judge something write log lines (texts with the object's path); the others should allocate nothing.
  long allocations = 0, frames = 0, quiet_allocations = 0, quiet_frames = 0;
  for (auto _ : state) {
    long before = bench::allocation_count();
    int judged = stage::Judgement::instance->coolcount + stage::Judgement::instance->nowscore;
    bot->plan(engine, keys);
    for (Key k : keys) {
      engine.input().press(k);
      engine.input().release(k);
    }
    engine.step(1.0 / 60);
    long made = bench::allocation_count() - before;
    allocations += made;
    ++frames;
    if (stage::Judgement::instance->coolcount + stage::Judgement::instance->nowscore == judged) {
      quiet_allocations += made;
      ++quiet_frames;
    }
  }
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["allocs/quiet_frame"] = static_cast<double>(quiet_allocations) / static_cast<double>(quiet_frames);
}
BENCHMARK(BM_StageFrame)->Iterations(2400)->Unit(benchmark::kMicrosecond);

}  // namespace
