// What tweens cost per frame: stepping many running punches or scales, and the whole life of the combo counter's
// short punch (made, stepped to its end, removed).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include <unistd.h>

#include "engine/engine.h"
#include "engine/tween/tweens.h"

namespace {

using namespace cadence;

// An engine on the game's content with a throw-away data folder, and `n` objects to tween.
struct Bench {
  explicit Bench(int n) {
    data = std::filesystem::temp_directory_path() / ("cadence-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    engine = std::make_unique<Engine>(EngineConfig{CADENCE_CONTENT_DIR, data, 1});
    for (int i = 0; i < n; ++i) objects.push_back(&engine->create_object("o" + std::to_string(i)));
  }
  ~Bench() {
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
  std::filesystem::path data;
  std::unique_ptr<Engine> engine;
  std::vector<GameObject*> objects;
};

constexpr float kFrame = 1.f / 60;
// Tweens long enough not to finish inside a run; restarted (untimed) before they could.
constexpr float kLong = 60;
constexpr int kRestartEvery = 3000;

// Steps one long tween per object, made by `start`, restarting them now and then so none ever ends.
template <class Start>
void update_tweens(benchmark::State& state, Start start) {
  Bench b(static_cast<int>(state.range(0)));
  Tweens& tweens = b.engine->tweens();
  std::vector<Tween> handles;
  for (GameObject* o : b.objects) handles.push_back(start(tweens, *o));
  int frames = 0;
  for (auto _ : state) {
    tweens.update(kFrame, kFrame);
    if (++frames % kRestartEvery == 0) {
      state.PauseTiming();
      for (auto& h : handles) h.restart();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void PunchUpdate(benchmark::State& state) {
  update_tweens(state, [](Tweens& t, GameObject& o) { return t.punch_scale(o, {1, 1, 1}, kLong, 10, 1); });
}
BENCHMARK(PunchUpdate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void ScaleUpdate(benchmark::State& state) {
  update_tweens(state, [](Tweens& t, GameObject& o) { return t.scale_to(o, 2, kLong); });
}
BENCHMARK(ScaleUpdate)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The combo counter's punch: 0.1 s, made and stepped to its end at 60 frames a second (7 steps), for each object.
void ComboPunchLifetime(benchmark::State& state) {
  Bench b(static_cast<int>(state.range(0)));
  Tweens& tweens = b.engine->tweens();
  for (auto _ : state) {
    for (GameObject* o : b.objects) tweens.punch_scale(*o, {1, 1, 1}, 0.1f, 10, 1);
    while (tweens.active_count() > 0) tweens.update(kFrame, kFrame);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ComboPunchLifetime)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
