// Cost of one physics step in a stage: a long level of trigger boxes scrolling under one moving parent past the
// player, who stands on the level's floor, and the hit-window volume.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

using namespace cadence;

namespace {

void add_box(GameObject& o, Vec3 size, bool trigger) {
  auto& b = o.add_component<BoxCollider>();
  b.size = size;
  b.is_trigger = trigger;
}

void BM_PhysicsStepScrollingLevel(benchmark::State& state) {
  const int obstacles = static_cast<int>(state.range(0));
  const auto data = std::filesystem::temp_directory_path() / ("cadence-bench-" + std::to_string(::getpid()));
  {
    Engine e(EngineConfig{CADENCE_CONTENT_DIR, data, 1});
    // The level: a kinematic root, a floor, and obstacles one beat (9 units) apart, each a holder with its box below
    // it, as the stage's obstacle templates are built.
    auto& level = e.create_object("LevelMaker");
    level.add_component<Rigidbody>().is_kinematic = true;
    const float span = 9.f * obstacles;
    auto& floor = e.create_object("Floor", &level);
    floor.tag = "Ground";
    floor.transform().set_local_position({span / 2, -0.5f, 0});
    add_box(floor, {span + 40, 1, 4}, false);
    for (int i = 0; i < obstacles; ++i) {
      auto& holder = e.create_object("Enemy", &level);
      holder.transform().set_local_position({10 + 9.f * i, 0.5f, 0});
      auto& box = e.create_object("Collider", &holder);
      box.tag = "Enemy";
      add_box(box, {1, 1, 1}, true);
    }
    auto& window = e.create_object("INDEX");
    window.transform().set_position({-4.3f, 0.5f, 0});
    add_box(window, {2.4f, 2, 2}, true);
    auto& player = e.create_object("Player");
    player.transform().set_position({0, 0.5f, 0});
    player.add_component<Rigidbody>().mass = 2;
    add_box(player, {1, 1, 1}, false);

    Physics& physics = e.physics();
    float x = 0;
    for (auto _ : state) {
      // 0.3 units a step: a song at 120 beats a minute and 50 steps a second.
      x -= 0.3f;
      if (x < -span) x = 0;
      level.transform().set_local_position({x, 0, 0});
      physics.step(0.02f);
    }
    state.counters["colliders"] = static_cast<double>(physics.collider_count());
    state.counters["contacts"] = static_cast<double>(physics.contact_count());
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_PhysicsStepScrollingLevel)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
