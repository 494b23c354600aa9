// Saving a running story and loading it back: what a save captures, the load that rebuilds the scene beside
// the old one, the records it refuses, the save file's failures and the save list.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fmt/format.h>
#include <fstream>

#include "formats/save_file.h"
#include "story/dialogue.h"
#include "story/save/feature_to_save.h"
#include "story/save/save_file.h"
#include "story/save/save_list.h"
#include "story/save/save_manager.h"
#include "story/helpers.h"
#include "story/scene_manager.h"
#include "story/stats.h"
#include "story/ui_manager.h"
#include "story/story_runner.h"
#include "test_engine.h"

namespace cadence::story {
namespace {

// A staging node for the tests: it writes its look and the "who" stat into its target's text (after `hold`
// seconds, as a fade would), and records itself.
class StageMarkNode : public Node {
 public:
  static void reflect(Reflect<StageMarkNode>& r) {
    r.name("StageMarkNode")
        .base<Node>()
        .field("target", &StageMarkNode::target)
        .field("look", &StageMarkNode::look)
        .field("hold", &StageMarkNode::hold);
  }
  Ref<GameObject> target;
  std::string look;
  float hold = 0;
  void Run_Node() override {
    if (!target) return Finish_Node();
    SaveManager::SetSaveFeature(this, target.get());
    if (hold > 0) {
      start_routine(show_later());
      return;
    }
    show();
    Finish_Node();
  }

 private:
  void show() { target->get_component<Text>()->text = look + ":" + StatsManager::Get_String_Stat("who"); }
  Routine show_later() {
    co_await wait_seconds(hold);
    show();
    Finish_Node();
  }
};

bool register_test_types() {
  reset_story_state();
  register_story_types();
  TypeRegistry::global().module("story_test").add<StageMarkNode>();
  return true;
}

class SaveLoad : public ::testing::Test {
 protected:
  SaveLoad() {
    VNSceneManager::text_scroll_speed = 0;
    engine->wall_clock().set_fixed(std::chrono::sys_days{std::chrono::year{2026} / 12 / 24} + std::chrono::hours{9} +
                                   std::chrono::minutes{15});
    engine->scenes().load("Chapter");
    engine.run(2);
  }
  ~SaveLoad() override { reset_story_state(); }

  ConversationManager* current() const { return VNSceneManager::current_conversation.get(); }
  Scene* scene() { return engine->scenes().active_scene(); }
  GameObject* in(Scene* s, const std::string& path) {
    for (GameObject* r : s->roots())
      if (path.starts_with(r->name + "/")) return r->find_child(path.substr(r->name.size() + 1));
    return nullptr;
  }
  std::string backdrop(Scene* s) { return in(s, "DialogueCanvas/Backdrop")->get_component<Text>()->text; }

  // Finishes the line on show: completes its printing if need be, then advances.
  void advance_line() {
    for (int i = 0; i < 10; ++i) {
      auto* line = current() && current()->active ? dynamic_cast<DialogueNode*>(current()->Get_Current_Node()) : nullptr;
      if (line && line->done_printing) {
        VNSceneManager::scene_manager->Button_Pressed();
        engine.run(1);
        return;
      }
      engine.run(1);
    }
    FAIL() << "no line came to be shown";
  }
  // The pause menu's save button, as the player presses it.
  void press_save() {
    Pause::pause->PauseGame();
    UIManager::ui_manager->save_button->click();
    Pause::pause->ResumeGame();
  }
  void load(const formats::SaveFile& save) {
    auto& button = engine->create_object("Loader").add_component<LoadSaveButton>();
    button.save_to_load_when_clicked = save;
    button.LoadSave();
  }
  bool logged_starting(const std::string& prefix, LogLevel level) {
    for (const LogEntry& e : engine.log().entries())
      if (e.level == level && e.text.starts_with(prefix)) return true;
    return false;
  }
  std::filesystem::path save_path() const { return engine.data_dir() / "saved_games.gd"; }

  bool registered_ = register_test_types();
  cadence::testing::TestEngine engine{CADENCE_TEST_DATA_DIR "/saves"};
};

TEST_F(SaveLoad, ALoadResumesInTheNewSceneWithTheSavedStatsLogAndStaging) {
  advance_line();  // L1; then "who", the night backdrop and the score run at once
  ASSERT_EQ(current()->cur_node, 4);
  EXPECT_EQ(backdrop(scene()), "night:Mina");
  VNSceneManager::scene_manager->play_time = 5400;
  press_save();

  ASSERT_EQ(SaveManager::saved_games.size(), 1u);
  const formats::SaveFile saved = formats::read_saves_file(save_path()).at(0);
  EXPECT_EQ(saved.current_scene, "Chapter");
  EXPECT_EQ(saved.current_conv, "Conversations/Intro");
  EXPECT_EQ(saved.current_conv_node, 4);
  EXPECT_EQ(saved.Nodes_to_Execute_on_Load,
            std::vector<std::string>{"story_test.StageMarkNode;;;;Conversations/Intro/Night;;;;2"});
  EXPECT_EQ(saved.remaining_conversations, (std::vector<std::string>{"Conversations/Intro", "Conversations/Side", "Conversations/Twins",
                                      "Conversations/Slow"}));
  EXPECT_EQ(saved.saved_string_stats, (formats::SavedMap<std::string>{{"who", "Mina"}}));
  EXPECT_EQ(saved.saved_numbered_stats, (formats::SavedMap<float>{{"score", 3.0f}}));
  EXPECT_EQ(saved.log_text, "<b>Mina</b>: Good evening.\n");
  EXPECT_EQ(saved.time_saved, formats::save_time_local(engine->wall_clock().now()));

  // Play on and change what the save holds.
  advance_line();
  EXPECT_EQ(backdrop(scene()), "day:Mina");
  StatsManager::Set_String_Stat("who", "Jun");
  StatsManager::Set_Numbered_Stat("score", 9);
  Ref<Scene> old_scene = scene();

  load(saved);
  // While the load is under way, nothing is saved (the story it would capture is the one being left) and a
  // second load is refused.
  EXPECT_TRUE(SaveFile::load_in_progress());
  EXPECT_FALSE(SaveFile().Save());
  EXPECT_TRUE(engine.log().contains("Nothing to save while a save is being loaded", LogLevel::Error));
  load(saved);
  EXPECT_TRUE(engine.log().contains("Load refused: another load is under way", LogLevel::Error));
  engine.run(2);
  // Both copies are loaded now: the new one was rebuilt, the old one left alone.
  ASSERT_EQ(engine->scenes().scene_count(), 2u);
  Scene* fresh = engine->scenes().scene_at(1);
  ASSERT_NE(fresh, old_scene.get());
  EXPECT_EQ(backdrop(fresh), "night:Mina");  // the stats were back before the staging was replayed
  EXPECT_EQ(backdrop(old_scene.get()), "day:Mina");
  engine.run(1);
  EXPECT_FALSE(old_scene);
  EXPECT_EQ(current()->game_object().scene(), fresh);
  EXPECT_EQ(scene(), fresh);

  EXPECT_EQ(current()->cur_node, 4);
  EXPECT_TRUE(current()->active);
  EXPECT_FALSE(in(fresh, "Conversations/Intro/Night")->get_component<StageMarkNode>()->executed_from_load);
  EXPECT_EQ(StatsManager::Get_String_Stat("who"), "Mina");
  EXPECT_EQ(StatsManager::Get_Numbered_Stat("score"), 3);
  EXPECT_EQ(VNSceneManager::scene_manager->Conversation_log(), saved.log_text);
  EXPECT_EQ(VNSceneManager::text_logs.at("Default"), saved.log_text);  // one copy, not two
  EXPECT_GE(VNSceneManager::scene_manager->play_time, 5400);
  EXPECT_TRUE(engine.log().contains("Loading...4"));
  EXPECT_FALSE(SaveFile::load_in_progress());

  advance_line();  // L2 again, then the day backdrop
  EXPECT_EQ(backdrop(fresh), "day:Mina");
  EXPECT_EQ(UIManager::ui_manager->text_panel->text, "Morning already.");
}

TEST_F(SaveLoad, ARecordThatDoesNotFitItsSceneIsRefusedAndThePlayerStays) {
  advance_line();
  press_save();
  const formats::SaveFile good = SaveManager::saved_games.at(0);
  struct Case {
    std::function<void(formats::SaveFile&)> broken;
    std::string why;
  };
  std::vector<Case> cases = {
      {[](auto& s) { s.current_scene = "Chapter9"; }, "the scene \"Chapter9\" is not in the build list"},
      {[](auto& s) { s.current_conv = "Conversations/Outro"; },
       "the scene \"Chapter\" has no conversation at \"Conversations/Outro\""},
      {[](auto& s) { s.current_conv = "DialogueCanvas/Backdrop"; },
       "the scene \"Chapter\" has no conversation at \"DialogueCanvas/Backdrop\""},
      {[](auto& s) { s.current_conv_node = 7; },
       "node 7 is outside the conversation \"Conversations/Intro\", which has 7 nodes"},
      {[](auto& s) { s.current_conv_node = -1; },
       "node -1 is outside the conversation \"Conversations/Intro\", which has 7 nodes"},
      {[](auto& s) { s.current_conv.clear(); }, "the save has no current conversation"},
  };
  Ref<Scene> before = scene();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    formats::SaveFile bad = good;
    c.broken(bad);
    engine.log().clear();
    load(bad);
    engine.run(3);
    EXPECT_TRUE(engine.log().contains("Load refused, the story stays where it is: " + c.why, LogLevel::Error));
    EXPECT_EQ(engine->scenes().scene_count(), 1u);
    EXPECT_EQ(scene(), before.get());
    EXPECT_EQ(StatsManager::Get_String_Stat("who"), "Mina");
    EXPECT_EQ(current()->cur_node, 4);
    EXPECT_TRUE(current()->active);
    EXPECT_TRUE(VNSceneManager::scene_manager->enabled());
  }
}

TEST_F(SaveLoad, UnresolvableStagingRecordsAreLoggedAndSkipped) {
  advance_line();
  press_save();
  formats::SaveFile save = SaveManager::saved_games.at(0);
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"story_test.NoSuchNode;;;;Conversations/Intro/Night;;;;2", "Load: Not a story node type; "},
      {"UIManager;;;;UIManager", "Load: Not a story node type; "},
      {"story_test.StageMarkNode;;;;Conversations/Intro/Night;;;;two", "Load: Sibling index is not a number; "},
      {"story_test.StageMarkNode;;;;Conversations/Nowhere;;;;2", "Load: Could not find node to execute; "},
      {"story_test.StageMarkNode;;;;Conversations/Intro/Night;;;;40",
       "Load: Could not find node to execute when given sibling index; "},
      {"story.AlterStatNode;;;;Conversations/Intro/Night;;;;-1", "Load: Gameobject did not have attached node to execute; "},
      {"a;;;;b;;;;c;;;;d", "Load: Staging record has too many parts; "},
  };
  save.Nodes_to_Execute_on_Load.clear();
  for (auto& [record, message] : bad) save.Nodes_to_Execute_on_Load.push_back(record);
  save.Nodes_to_Execute_on_Load.push_back("story_test.StageMarkNode;;;;Conversations/Intro/Night;;;;2");
  save.Nodes_to_Execute_on_Load.push_back("Conversations/Intro/Day");  // one part: the object's node
  save.remaining_conversations = {"Conversations/Intro"};
  load(save);
  engine.run(3);
  for (auto& [record, message] : bad) EXPECT_TRUE(engine.log().contains(message + record, LogLevel::Error)) << record;
  EXPECT_EQ(backdrop(scene()), "day:Mina");
  // A conversation the save does not list was gone when saving, and goes again.
  EXPECT_EQ(in(scene(), "Conversations/Side"), nullptr);
  EXPECT_EQ(current()->cur_node, 4);
}

TEST_F(SaveLoad, TwoNodesOnOnePathAreToldApartByTheSiblingIndex) {
  advance_line();
  press_save();
  formats::SaveFile save = SaveManager::saved_games.at(0);
  for (int index : {1, 0}) {
    SCOPED_TRACE(index);
    save.Nodes_to_Execute_on_Load = {fmt::format("story_test.StageMarkNode;;;;Conversations/Twins/Mark;;;;{}", index)};
    load(save);
    engine.run(3);
    EXPECT_EQ(backdrop(scene()), std::string(index == 1 ? "second" : "first") + ":Mina");
  }
}

TEST_F(SaveLoad, AReplayThatNeverEndsHoldsTheStoryOnlyAWhileAndTheNodeStillAdvances) {
  advance_line();
  press_save();
  formats::SaveFile save = SaveManager::saved_games.at(0);
  // The node the save stands at is also one the staging replay runs, and that run never ends by itself: the
  // story waits for it a while, then goes on, running the node afresh.
  save.Nodes_to_Execute_on_Load = {"Conversations/Intro/L2"};
  load(save);
  engine.run_seconds(9.5);
  EXPECT_FALSE(current() && current()->active && current()->game_object().scene() == scene());
  engine.run_seconds(1);
  EXPECT_TRUE(engine.log().contains("Load: the rebuilt stage was still changing after 10 s; the story goes on",
                                    LogLevel::Warning));
  ASSERT_TRUE(current());
  ASSERT_EQ(current()->cur_node, 4);
  advance_line();
  EXPECT_EQ(current()->cur_node, 6);
  EXPECT_EQ(UIManager::ui_manager->text_panel->text, "Morning already.");
}

TEST_F(SaveLoad, AReplayedNodeRunsOnWhenItsConversationIsReset) {
  advance_line();
  press_save();
  formats::SaveFile save = SaveManager::saved_games.at(0);
  save.Nodes_to_Execute_on_Load = {"story_test.StageMarkNode;;;;Conversations/Slow/Dusk;;;;0"};
  load(save);
  engine.run(3);
  EXPECT_FALSE(SaveFile::staging_settled());
  // The conversation the replayed node sits in is reset (a conversation change), before the node is done.
  in(scene(), "Conversations/Slow")->get_component<ConversationManager>()->Reset_Conversation();
  engine.run_seconds(1.5);
  EXPECT_EQ(backdrop(scene()), "dusk:Mina");
  EXPECT_TRUE(SaveFile::staging_settled());
  EXPECT_EQ(current()->cur_node, 4);  // its finish did not move any conversation on
}

TEST_F(SaveLoad, ASaveWithNoRunningConversationIsRefused) {
  advance_line();
  advance_line();
  advance_line();  // L3: the conversation is over
  ASSERT_FALSE(current()->active);
  EXPECT_FALSE(SaveFile().Save());
  press_save();
  EXPECT_EQ(engine.log().count("Nothing to save: no conversation is running"), 2);
  EXPECT_FALSE(std::filesystem::exists(save_path()));
}

TEST_F(SaveLoad, ADamagedFileIsKeptAsideAndTheListStartsEmpty) {
  advance_line();
  for (int damaged = 1; damaged <= 2; ++damaged) {
    SCOPED_TRACE(damaged);
    { std::ofstream(save_path(), std::ios::binary) << "not a save file " << damaged; }
    engine.log().clear();
    SaveManager::saved_games.resize(3);  // whatever was read before must not survive
    SaveManager::LoadFromFile();
    EXPECT_TRUE(SaveManager::saved_games.empty());
    const std::filesystem::path aside =
        save_path().string() + (damaged == 1 ? ".damaged" : ".damaged-2");
    EXPECT_TRUE(logged_starting("Exception loading save file, kept it aside as " + aside.string() + ": ", LogLevel::Error));
    EXPECT_TRUE(engine.log().contains("Starting with an empty list of saves"));
    std::ifstream kept(aside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "not a save file " + std::to_string(damaged));
    EXPECT_FALSE(std::filesystem::exists(save_path()));
  }
  EXPECT_TRUE(SaveFile().Save());
  EXPECT_EQ(formats::read_saves_file(save_path()).size(), 1u);
}

TEST_F(SaveLoad, AFailedWriteIsReportedAndKeepsNothingThatIsNotOnDisk) {
  advance_line();
  ASSERT_TRUE(SaveFile().Save());
  const auto before = formats::read_saves_file(save_path());
  // The file becomes a link into a folder that cannot exist (its parent is a plain file).
  { std::ofstream(engine.data_dir() / "blocker") << "x"; }
  std::filesystem::remove(save_path());
  std::filesystem::create_symlink(engine.data_dir() / "blocker" / "saves" / "saved_games.gd", save_path());
  engine.log().clear();
  EXPECT_FALSE(SaveFile().Save());
  EXPECT_TRUE(logged_starting("Could not write the save file, the saves on disk are as they were: ", LogLevel::Error));
  EXPECT_EQ(SaveManager::saved_games, before);
}

TEST(SaveListText, PlayedTimeIsHoursAndTheMinutesPastThem) {
  const std::vector<std::pair<float, std::string>> cases = {
      {0, "00:00"}, {59, "00:00"}, {60, "00:01"}, {5400, "01:30"}, {86399, "23:59"}, {360000, "100:00"}, {-5, "00:00"}};
  for (auto& [seconds, text] : cases) EXPECT_EQ(played_time_text(seconds), text) << seconds;
}

TEST_F(SaveLoad, TheSaveListShowsEachSaveAndDeletesTheEqualRecord) {
  advance_line();
  VNSceneManager::scene_manager->play_time = 5400;
  press_save();
  engine->wall_clock().advance(std::chrono::hours{1});
  VNSceneManager::scene_manager->play_time = 5460;
  press_save();

  GameObject* list = in(scene(), "DialogueCanvas/SaveList");
  list->set_active(true);
  auto* controller = list->get_component<UILoadSaveController>();
  std::vector<GameObject*> entries = controller->entries();
  ASSERT_EQ(entries.size(), 2u);
  auto local = [](int hour) {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::sys_days{std::chrono::year{2026} / 12 / 24} +
                                                         std::chrono::hours{hour} + std::chrono::minutes{15});
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
    return std::string(buf);
  };
  EXPECT_EQ(entries[0]->name, local(9));
  EXPECT_EQ(entries[0]->get_component_in_children<Text>()->text, "Time played: 01:30   Saved: " + local(9));
  EXPECT_EQ(entries[1]->get_component_in_children<Text>()->text, "Time played: 01:31   Saved: " + local(10));

  // The list was read again since the entries were made: the delete finds the equal record all the same.
  SaveManager::LoadFromFile();
  const formats::SaveFile second = SaveManager::saved_games.at(1);
  entries[0]->get_components_in_children<Button>()[1]->click();
  engine.run(1);
  EXPECT_EQ(controller->entries().size(), 1u);
  EXPECT_EQ(formats::read_saves_file(save_path()), std::vector<formats::SaveFile>{second});

  formats::SaveFile gone = second;
  gone.time_played = 1;
  engine.log().clear();
  EXPECT_FALSE(SaveManager::DeleteSave(gone));
  EXPECT_TRUE(logged_starting("DeleteSave: the save file holds no such save", LogLevel::Error));
  EXPECT_EQ(formats::read_saves_file(save_path()).size(), 1u);

  // While a load from the list is under way the list stays open: closing it would stop the load half done.
  entries = controller->entries();
  entries[0]->get_component<Button>()->click();
  controller->Hide_Save_List();
  EXPECT_TRUE(list->active_self());
  engine.run(4);
  EXPECT_FALSE(SaveFile::load_in_progress());
  list = in(scene(), "DialogueCanvas/SaveList");
  list->set_active(true);
  controller = list->get_component<UILoadSaveController>();
  controller->DeleteSavesButtonClicked();
  EXPECT_FALSE(std::filesystem::exists(save_path()));
  EXPECT_TRUE(SaveManager::saved_games.empty());
  EXPECT_TRUE(controller->entries().empty());
}

TEST_F(SaveLoad, TheCanSaveNodeSetsTheSaveButtonsInteractivity) {
  auto& node = engine->create_object("CanSave").add_component<CanSaveNode>();
  for (bool allowed : {false, true}) {
    node.can_save = allowed;
    node.Run_Node();
    EXPECT_EQ(UIManager::ui_manager->save_button->interactable, allowed);
    EXPECT_EQ(VNSceneManager::scene_manager->can_save, allowed);
  }
}

}  // namespace
}  // namespace cadence::story

namespace cadence::story {
namespace {

// A story scene with a cast, a background and music: played to the end after a save, and again from the save in
// a fresh engine. What is on stage and playing right after the load equals what it was when saving, and the
// rest of the story stages the same.
struct StagedRun {
  std::string at_save, at_end;
  std::vector<std::string> log;  // the lines after the save
};

int log_lines() {
  auto it = VNSceneManager::text_logs.find("Default");
  return it == VNSceneManager::text_logs.end() ? 0 : static_cast<int>(std::count(it->second.begin(), it->second.end(), '\n'));
}

// Plays on until `lines` lines are in the log (or the story's end when 0), advancing each shown line.
void play_until(cadence::testing::TestEngine& engine, int lines) {
  for (int f = 0; f < 60 * 60; ++f) {
    if (lines > 0 && log_lines() >= lines) return;
    ConversationManager* c = VNSceneManager::current_conversation.get();
    if (lines == 0 && c && !c->active) return;
    auto* line = c && c->active ? dynamic_cast<DialogueNode*>(c->Get_Current_Node()) : nullptr;
    if (line && line->done_printing) VNSceneManager::scene_manager->Button_Pressed();
    engine.run(1);
  }
  ADD_FAILURE() << "the story did not get there";
}

std::vector<std::string> lines_after(int count) {
  std::vector<std::string> out;
  std::string all = VNSceneManager::text_logs["Default"];
  for (size_t at = 0, n = 0; at < all.size(); ++n) {
    size_t nl = all.find('\n', at);
    if (static_cast<int>(n) >= count) out.push_back(all.substr(at, nl - at));
    at = nl + 1;
  }
  return out;
}

TEST(StagedResume, TheCastBackgroundAndMusicComeBackAsSavedAndPlayOnAlike) {
  register_test_types();
  for (int save_at : {1, 2, 3}) {
    SCOPED_TRACE(save_at);
    const auto kept = std::filesystem::path(::testing::TempDir()) / fmt::format("staged-{}.gd", ::getpid());
    StagedRun a, b;
    {
      reset_story_state();
      cadence::testing::TestEngine engine{CADENCE_TEST_DATA_DIR "/saves"};
      VNSceneManager::text_scroll_speed = 0;
      engine->scenes().load("Staged");
      engine.run(2);
      play_until(engine, save_at);
      engine.run(3);  // the staging nodes after the line have run
      a.at_save = stage_line();
      ASSERT_TRUE(SaveFile().Save());
      play_until(engine, 0);
      a.at_end = stage_line();
      a.log = lines_after(save_at);
      std::filesystem::copy_file(engine.data_dir() / "saved_games.gd", kept,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    {
      reset_story_state();
      cadence::testing::TestEngine engine{CADENCE_TEST_DATA_DIR "/saves"};
      std::filesystem::copy_file(kept, engine.data_dir() / "saved_games.gd");
      VNSceneManager::text_scroll_speed = 0;
      engine->scenes().load("Menu");
      engine.run(1);
      SaveManager::LoadFromFile();
      ASSERT_EQ(SaveManager::saved_games.size(), 1u);
      auto& button = engine->create_object("Continue").add_component<LoadSaveButton>();
      button.save_to_load_when_clicked = SaveManager::saved_games[0];
      button.LoadSave();
      engine.run(3);
      ASSERT_EQ(engine->scenes().active_scene()->name(), "Staged");
      engine.run(3);
      b.at_save = stage_line();
      play_until(engine, 0);
      b.at_end = stage_line();
      b.log = lines_after(save_at);
    }
    std::filesystem::remove(kept);
    EXPECT_EQ(b.at_save, a.at_save);
    EXPECT_EQ(b.at_end, a.at_end);
    EXPECT_EQ(b.log, a.log);
    // Something is on stage and playing at the save: the comparison is not of two empty stages.
    EXPECT_NE(a.at_save.find(" Mina(left"), std::string::npos) << a.at_save;
    EXPECT_EQ(a.at_save.find("music: none"), std::string::npos) << a.at_save;
  }
  reset_story_state();
}

}  // namespace
}  // namespace cadence::story
