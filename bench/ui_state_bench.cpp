// What the widgets' state costs a frame on the shop, the scene with the most of them: whole headless frames with no
// pointer (every widget still works out its state), with a mouse resting over the window (one hit test a frame
// for what lies under it) and with a press held on a button.
#include <benchmark/benchmark.h>

#include "allocations.h"
#include "engine/engine.h"
#include "engine/ui/selectable.h"

namespace {

using namespace cadence;

EngineConfig bench_config() {
  return EngineConfig{CADENCE_CONTENT_DIR, std::filesystem::temp_directory_path() / "cadence-ui-state-bench", 1};
}

void BM_ShopFrame(benchmark::State& state) {
  Engine engine(bench_config());
  engine.log().set_stderr_silenced(true);
  engine.app().screen_width = 1920;
  engine.app().screen_height = 1080;
  std::string error;
  if (!engine.scenes().open(engine.config().content_dir / "scenes/Shop.json", LoadMode::Single, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int i = 0; i < 30; ++i) engine.step(1.0 / 60);
  const int mode = static_cast<int>(state.range(0));  // 0 no pointer, 1 a resting mouse, 2 a held press
  const Vec2 on_take{360, 700};
  if (mode == 2) engine.input().pointer_press(on_take);
  long allocations = 0, frames = 0;
  for (auto _ : state) {
    // The mouse wanders a little, so the hit test cannot be skipped as unchanged.
    if (mode == 1) engine.input().pointer_move({on_take.x + static_cast<float>(frames % 40), on_take.y});
    long before = bench::allocation_count();
    engine.step(1.0 / 60);
    allocations += bench::allocation_count() - before;
    ++frames;
  }
  state.counters["selectables"] = static_cast<double>(engine.find_objects_of_type<Selectable>().size());
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_ShopFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
