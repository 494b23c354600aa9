// The story engine's costs: appending lines to a full dialogue log (trimmed by whole lines), and waking a story
// scene of 2,000 nodes (the dialogue table parsed, every conversation collecting its nodes).
#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "story/scene_manager.h"

namespace {

using namespace cadence;

EngineConfig bench_config() {
  auto dir = std::filesystem::temp_directory_path() / "cadence-story-bench";
  return EngineConfig{CADENCE_CONTENT_DIR, dir, 1};
}

// 1,000 lines appended to a log held at its 5,000-character limit.
void BM_StoryLogAppend(benchmark::State& state) {
  Engine engine(bench_config());
  engine.log().set_stderr_silenced(true);
  story::reset_story_state();
  story::register_story_types();
  auto& manager = engine.create_object("VNSceneManager").add_component<story::VNSceneManager>();
  std::string text(60, 'x');
  for (int i = 0; i < 200; ++i) manager.Add_To_Log("Mina", text, "Default");
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) manager.Add_To_Log("Mina", text, "Default");
    benchmark::DoNotOptimize(manager.Conversation_log().size());
    state.PauseTiming();
    story::VNSceneManager::text_logs.clear();  // the per-category logs keep everything; keep the run's memory flat
    state.ResumeTiming();
  }
  state.counters["lines/s"] = benchmark::Counter(1000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  story::reset_story_state();
}
BENCHMARK(BM_StoryLogAppend)->Unit(benchmark::kMicrosecond);

// A story scene of `range(0)` dialogue nodes in 100 conversations, with a dialogue table of as many rows, built
// asleep; timed: every component woken (the table parsed) and started (the nodes collected).
void BM_StorySceneWake(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  const int conversations = 100;
  auto table = std::make_shared<TextAsset>();
  table->text = "Key,English,French,Spanish\n";
  for (int i = 0; i < nodes; ++i) table->text += fmt::format("line{0},Line {0} in English,Ligne {0},Linea {0}\n", i);
  nlohmann::json children = nlohmann::json::array();
  for (int c = 0; c < conversations; ++c) {
    nlohmann::json lines = nlohmann::json::array();
    for (int i = c; i < nodes; i += conversations)
      lines.push_back({{"name", fmt::format("{:04}", i)},
                       {"components",
                        {{{"type", "DialogueNode"}, {"dialogue_from", 1}, {"localized_key", fmt::format("line{}", i)}},
                         {{"type", "DialogueNumber"}, {"TalkNumber", i}}}}});
    children.push_back({{"name", fmt::format("C{}", c)},
                        {"components", {{{"type", "ConversationManager"}}}},
                        {"children", lines}});
  }
  Template t;
  t.object = std::make_shared<const nlohmann::json>(nlohmann::json{{"name", "Story"}, {"children", children}});
  t.file = "bench";
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>(bench_config());
    engine->log().set_stderr_silenced(true);
    story::reset_story_state();
    story::register_story_types();
    // Built asleep: loading the scene file is the scene loader's cost, not the wake's.
    GameObject& m = engine->create_object("VNSceneManager");
    m.set_active(false);
    auto& manager = m.add_component<story::VNSceneManager>();
    manager.load_user_preferences = false;
    manager.Localized_Dialogue_CSV = Resource<TextAsset>(table, "Bench/Dialogue");
    GameObject& holder = engine->create_object("Scene");
    holder.set_active(false);
    engine->instantiate(t, &holder);
    state.ResumeTiming();
    m.set_active(true);       // wakes: the table parsed
    holder.set_active(true);  // the conversations and nodes wake
    engine->step(1.0 / 60);   // starts: each conversation collects its nodes
    state.PauseTiming();
    story::reset_story_state();
    engine.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StorySceneWake)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
