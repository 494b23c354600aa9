// Cost of one physics step in a stage: a long level of trigger boxes scrolling under one moving parent past the
// player, who stands on the level's floor, and the hit-window volume; and one step of the 2D note strip.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "allocations.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_2d.h"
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

// Tells each of a note's overlaps apart; the strip's components only listen.
class NoteListener : public Component {
 public:
  int heard = 0;
  void on_trigger_enter_2d(Collider2D&) override { ++heard; }
  void on_trigger_exit_2d(Collider2D&) override { ++heard; }
};

// One 2D step of the beat-timing test bed: notes sliding along a strip through a centre line, both triggers, so
// notes enter and leave every few steps. Reports what a step allocates.
void BM_Physics2DStepNoteStrip(benchmark::State& state) {
  const int notes = static_cast<int>(state.range(0));
  const auto data = std::filesystem::temp_directory_path() / ("cadence-bench-" + std::to_string(::getpid()));
  {
    Engine e(EngineConfig{CADENCE_CONTENT_DIR, data, 1});
    auto& strip = e.create_object("NoteManager");
    auto& area = strip.add_component<BoxCollider2D>();
    area.size = {100, 10};
    area.is_trigger = true;
    strip.add_component<NoteListener>();
    auto& centre = e.create_object("CenterFlame", &strip);
    auto& line = centre.add_component<BoxCollider2D>();
    line.size = {4, 10};
    line.is_trigger = true;
    centre.add_component<NoteListener>();
    std::vector<GameObject*> moving;
    for (int i = 0; i < notes; ++i) {
      auto& note = e.create_object("Note", &strip);
      note.transform().set_local_position({-60.f + 120.f * static_cast<float>(i) / static_cast<float>(notes), 0, 0});
      note.add_component<BoxCollider2D>().size = {2, 2};
      note.add_component<NoteListener>();
      moving.push_back(&note);
    }
    Physics2D& world = e.physics_2d();
    for (int i = 0; i < 200; ++i) world.step();  // the lists at their size
    long allocations = 0, steps = 0;
    for (auto _ : state) {
      for (GameObject* n : moving) {
        Vec3 p = n->transform().local_position();
        n->transform().set_local_position({p.x > 60 ? -60 : p.x + 2, 0, 0});
      }
      long before = bench::allocation_count();
      world.step();
      allocations += bench::allocation_count() - before;
      ++steps;
    }
    state.counters["colliders"] = static_cast<double>(world.collider_count());
    state.counters["allocs/step"] = static_cast<double>(allocations) / static_cast<double>(steps);
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_Physics2DStepNoteStrip)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
