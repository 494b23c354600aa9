// What one frame of the engine costs per behaviour, and the price of a named delayed call and of a reference check.
// Heap allocations are counted through the global operator new (allocations.h): "allocs/frame" is the steady state.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "allocations.h"
#include "engine/engine.h"

namespace {

using namespace cadence;

// Updates every frame and keeps one routine waiting, as most game behaviours do.
class Ticker : public Component {
 public:
  static void reflect(Reflect<Ticker>& r) { r.name("Ticker").operation("Ping", &Ticker::Ping); }
  long ticks = 0;
  long pings = 0;
  void Ping() { ++pings; }
  void start() override { start_routine(wait_long()); }
  void update() override { ++ticks; }

 private:
  Routine wait_long() {
    for (;;) co_await wait_seconds(1e6);
  }
};

struct BenchEngine {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "cadence-bench";
  Engine engine{EngineConfig{dir / "content", dir / "data", 1}};
  BenchEngine() { engine.log().set_stderr_silenced(true); }
};

void BM_FramePerBehaviour(benchmark::State& state) {
  BenchEngine b;
  const auto n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) b.engine.create_object("o").add_component<Ticker>();
  for (int i = 0; i < 10; ++i) b.engine.step(1.0 / 60);  // starts, first waits, vectors at their size
  long allocations = 0, frames = 0;
  for (auto _ : state) {
    long before = bench::allocation_count();
    b.engine.step(1.0 / 60);
    allocations += bench::allocation_count() - before;
    ++frames;
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["ns/behaviour"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate |
                                                                          benchmark::Counter::kInvert);
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_FramePerBehaviour)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Scheduling a delayed call by name and making it: 1,000 per frame.
void BM_NamedDelayedCall(benchmark::State& state) {
  BenchEngine b;
  auto& t = b.engine.create_object("o").add_component<Ticker>();
  b.engine.step(1.0 / 60);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) t.invoke("Ping", 0);
    b.engine.step(1.0 / 60);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  benchmark::DoNotOptimize(t.pings);
}
BENCHMARK(BM_NamedDelayedCall)->Unit(benchmark::kMicrosecond);

// Reading a component through its handle, as every cross-object reference does on each use.
void BM_RefCheck(benchmark::State& state) {
  BenchEngine b;
  Ref<Ticker> ref = &b.engine.create_object("o").add_component<Ticker>();
  for (auto _ : state) {
    Ticker* t = ref.get();
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_RefCheck);

}  // namespace

