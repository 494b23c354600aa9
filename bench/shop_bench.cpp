// Sprite reskins: what the per-frame keyframe pick costs on a running character and whether it allocates.
#include <benchmark/benchmark.h>

#include "allocations.h"
#include "engine/animation/animator_controller.h"
#include "engine/engine.h"
#include "shop/reskin.h"

namespace {

using namespace cadence;

// An animated sprite on the player's controller, reskinned with eight keyframes in each of its states.
struct ReskinnedSprite {
  ReskinnedSprite()
      : engine(EngineConfig{CADENCE_CONTENT_DIR, std::filesystem::temp_directory_path() / "cadence-shop-bench", 1}) {
    engine.log().set_stderr_silenced(true);
    GameObject& o = engine.create_object("Hero");
    renderer = &o.add_component<SpriteRenderer>();
    auto& animator = o.add_component<Animator>();
    auto controller = engine.resources().load<AnimatorController>("Animators/Player");
    animator.set_controller(controller);
    std::vector<shop::AnimatorState> states;
    // Decoys first: the pass over the asset's states is part of the cost.
    for (const char* name : {"idle", "jump", "djump", "attack1", "attack2", "Aattack1", "run"}) {
      shop::AnimatorState s{name, string_to_hash(std::string("Base Layer.") + name), {}, true};
      for (int k = 0; k < 8; ++k)
        s.keyframes.push_back({engine.resources().load<Sprite>(k % 2 ? "Sprites/Player" : "Sprites/Enemy"), k,
                               k / 8.f});
      states.push_back(std::move(s));
    }
    auto asset = std::make_shared<shop::AnimatorReskin>();
    asset->Initialize(controller, std::move(states));
    reskin = &o.add_component<shop::Reskin>();
    reskin->reskinAsset = Resource<shop::AnimatorReskin>(asset, "Reskins/Bench");
    for (int i = 0; i < 10; ++i) engine.step(1.0 / 60);
  }
  Engine engine;
  SpriteRenderer* renderer;
  shop::Reskin* reskin;
};

// The reskin's own work, once per call: find the state, search the keyframes from a moving start, set the sprite.
void BM_ReskinPick(benchmark::State& state) {
  ReskinnedSprite s;
  long allocations = 0, calls = 0;
  for (auto _ : state) {
    s.reskin->keyframeIndex = static_cast<int>(calls % 8);
    long before = bench::allocation_count();
    s.reskin->late_update();
    allocations += bench::allocation_count() - before;
    ++calls;
    benchmark::DoNotOptimize(s.renderer->sprite.get());
  }
  state.counters["allocs/call"] = static_cast<double>(allocations) / static_cast<double>(calls);
}
BENCHMARK(BM_ReskinPick);

// Whole headless frames of the one reskinned sprite (the animation pass, then the reskin).
void BM_ReskinnedFrame(benchmark::State& state) {
  ReskinnedSprite s;
  long allocations = 0, frames = 0;
  for (auto _ : state) {
    long before = bench::allocation_count();
    s.engine.step(1.0 / 60);
    allocations += bench::allocation_count() - before;
    ++frames;
  }
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_ReskinnedFrame);

}  // namespace
