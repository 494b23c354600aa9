// Story saves: saving into a file that already holds 49 saves (the file re-read, the record added, the 50 written
// back), and loading one save in the game's story scene (its scene file checked, the scene loaded beside the
// running one, the staging records replayed, the old scene unloaded).
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "story/save/save_file.h"
#include "story/save/save_list.h"
#include "story/save/save_manager.h"
#include "story/scene_manager.h"
#include "story/dialogue.h"

namespace {

using namespace cadence;

constexpr double frame = 1.0 / 60;

EngineConfig bench_config() {
  auto dir = std::filesystem::temp_directory_path() / "cadence-story-save-bench";
  std::filesystem::remove_all(dir);
  return EngineConfig{CADENCE_CONTENT_DIR, dir, 1};
}

// The game's story scene on story 201, played until `lines` lines are in the log.
std::unique_ptr<Engine> playing_story(int lines) {
  auto engine = std::make_unique<Engine>(bench_config());
  engine->log().set_stderr_silenced(true);
  story::reset_story_state();
  story::register_story_types();
  engine->scenes().load("Story");
  engine->step(frame);
  engine->step(frame);
  for (int f = 0; f < 60 * 120; ++f) {
    if (story::VNSceneManager::text_logs["Default"].size() >= 1) {
      size_t n = 0;
      for (char c : story::VNSceneManager::text_logs["Default"]) n += c == '\n';
      if (static_cast<int>(n) >= lines) break;
    }
    auto* c = story::VNSceneManager::current_conversation.get();
    auto* line = c && c->active ? dynamic_cast<story::DialogueNode*>(c->Get_Current_Node()) : nullptr;
    if (line && line->done_printing) story::VNSceneManager::scene_manager->Button_Pressed();
    engine->step(frame);
  }
  return engine;
}

void BM_StorySaveInto50SlotFile(benchmark::State& state) {
  auto engine = playing_story(3);
  // A long story's log, as a save late in an episode holds it.
  auto* manager = story::VNSceneManager::scene_manager.get();
  while (manager->Conversation_log().size() < 4900) manager->Add_To_Log("Mina", "Every step on the beat, every single one.", "Default");
  story::SaveFile first;
  if (!first.Save()) state.SkipWithError("the first save failed");
  const std::vector<formats::SaveFile> earlier(49, story::SaveManager::saved_games.front());
  for (auto _ : state) {
    state.PauseTiming();
    story::SaveManager::saved_games = earlier;
    story::SaveManager::Save();
    state.ResumeTiming();
    story::SaveFile save;
    if (!save.Save()) state.SkipWithError("a save failed");
  }
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(story::SaveManager::full_save_file_path()));
  state.counters["saves_in_file"] = static_cast<double>(story::SaveManager::saved_games.size());
  story::reset_story_state();
}
BENCHMARK(BM_StorySaveInto50SlotFile)->Unit(benchmark::kMillisecond);

void BM_StoryLoadOneSlot(benchmark::State& state) {
  auto engine = playing_story(static_cast<int>(state.range(0)));
  story::SaveFile save;
  if (!save.Save()) state.SkipWithError("the save failed");
  int frames = 0;
  for (auto _ : state) {
    Ref<Scene> before = engine->scenes().active_scene();
    auto& button = engine->create_object("Loader").add_component<story::LoadSaveButton>();
    button.save_to_load_when_clicked = save;
    button.LoadSave();
    // Timed: the check, the scene loaded beside the old one, the replay, the old scene gone.
    for (int f = 0; f < 10 && before; ++f, ++frames) engine->step(frame);
    if (before) state.SkipWithError("the load did not complete");
    // Not timed: the frames in which replayed fades play out before the story goes on.
    state.PauseTiming();
    for (int f = 0; f < 60 * 15 && story::SaveFile::load_in_progress(); ++f) engine->step(frame);
    state.ResumeTiming();
  }
  state.counters["staging_records"] = static_cast<double>(save.Nodes_to_Execute_on_Load.size());
  state.counters["frames_per_load"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  story::reset_story_state();
}
BENCHMARK(BM_StoryLoadOneSlot)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

// The same in a small staged story (the tests' scene): a cast of two, a background and music to rebuild.
void BM_StoryLoadOneSlotStaged(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / "cadence-story-save-bench";
  std::filesystem::remove_all(dir);
  Engine engine(EngineConfig{CADENCE_SOURCE_DIR "/tests/story/data/saves", dir, 1});
  engine.log().set_stderr_silenced(true);
  story::reset_story_state();
  story::register_story_types();
  engine.scenes().load("Staged");
  engine.step(frame);
  engine.step(frame);
  for (int f = 0; f < 600 && story::VNSceneManager::text_logs["Default"].find("happy") == std::string::npos; ++f) {
    auto* c = story::VNSceneManager::current_conversation.get();
    auto* line = c && c->active ? dynamic_cast<story::DialogueNode*>(c->Get_Current_Node()) : nullptr;
    if (line && line->done_printing) story::VNSceneManager::scene_manager->Button_Pressed();
    engine.step(frame);
  }
  engine.step(frame);
  story::SaveFile save;
  if (!save.Save()) state.SkipWithError("the save failed");
  for (auto _ : state) {
    Ref<Scene> before = engine.scenes().active_scene();
    auto& button = engine.create_object("Loader").add_component<story::LoadSaveButton>();
    button.save_to_load_when_clicked = save;
    button.LoadSave();
    for (int f = 0; f < 10 && before; ++f) engine.step(frame);
    if (before) state.SkipWithError("the load did not complete");
    state.PauseTiming();
    for (int f = 0; f < 60 * 15 && story::SaveFile::load_in_progress(); ++f) engine.step(frame);
    state.ResumeTiming();
  }
  state.counters["staging_records"] = static_cast<double>(save.Nodes_to_Execute_on_Load.size());
  story::reset_story_state();
}
BENCHMARK(BM_StoryLoadOneSlotStaged)->Unit(benchmark::kMillisecond);

}  // namespace
