// The scene-loading node: at once or behind the loading text, the time scale it restores, and a scene name
// that is not in the build list.
#include <gtest/gtest.h>

#include "story/staging/load_scene_node.h"
#include "story/story_fixture.h"

namespace cadence::story {
namespace {

class LoadScene : public testing::StoryFixture {
 protected:
  LoadScene() {
    GameObject& canvas = ui->canvas->game_object();
    icon = &cadence::testing::make_box(canvas, "LoadingIcon", {0, 0, 64, 64});
    text = &cadence::testing::make_box(canvas, "LoadingText", {0, 64, 400, 40}).add_component<Text>();
    icon->set_active(false);
    text->game_object().set_active(false);
    ui->loading_icon = icon;
    ui->loading_text = text;
  }

  // A conversation: the scene load, then a line that shows only if the load node finished.
  LoadSceneNode& story(const std::string& level, bool async) {
    auto& c = conversation("C");
    auto& load = node<LoadSceneNode>(c, "Load");
    load.level_to_load = level;
    load.async_loading = async;
    line(c, "After", "", "the story goes on");
    add_manager(&c);
    return load;
  }

  GameObject* icon = nullptr;
  Text* text = nullptr;
};

TEST_F(LoadScene, SwitchesAtOnceInFullTimeWithoutTheLoadingIndicator) {
  story("Demo", false);
  engine->time().set_time_scale(0);  // a paused story
  frames(1);
  frames(1);  // the first conversation starts one frame after the scene
  EXPECT_EQ(engine->time().time_scale(), 1.f);
  ASSERT_NE(engine->scenes().active_scene(), nullptr);
  EXPECT_EQ(engine->scenes().active_scene()->name(), "Demo");
  EXPECT_EQ(engine->scenes().scene_count(), 1u);
  EXPECT_TRUE(engine.log().contains("Switching level: Demo"));
  EXPECT_FALSE(engine.log().contains("Done Async loading & switching to level: Demo"));
}

TEST_F(LoadScene, BackgroundLoadShowsARisingPercentageThenSwapsTheScenes) {
  story("Demo", true);
  Ref<Scene> story_scene = engine->scenes().active_scene();
  frames(1);
  frames(1);
  ASSERT_TRUE(icon->active_self());
  EXPECT_EQ(EventSystem::current(), nullptr);  // no input while the scenes change
  std::vector<std::string> shown;
  for (int f = 0; f < 60 && story_scene; ++f) {
    if (text && text->game_object().active_self()) shown.push_back(text->text);
    frames(1);
  }
  EXPECT_FALSE(story_scene) << "the story's scene is unloaded at the end";
  ASSERT_NE(engine->scenes().active_scene(), nullptr);
  EXPECT_EQ(engine->scenes().active_scene()->name(), "Demo");
  ASSERT_FALSE(shown.empty());
  int last = -1;
  for (const std::string& s : shown) {
    ASSERT_TRUE(s.starts_with("Loading... ") && s.ends_with("%")) << s;
    int p = std::stoi(s.substr(11));
    EXPECT_GE(p, last) << "the percentage never goes down";
    last = p;
  }
  EXPECT_EQ(shown.back(), "Loading... 100%");
  EXPECT_TRUE(engine.log().contains("Done Async loading & switching to level: Demo"));
}

TEST_F(LoadScene, AnUnknownSceneIsLoggedAndTheStoryGoesOnWithItsInputOnBothPaths) {
  auto& c = conversation("C");
  for (bool async : {false, true}) {
    auto& load = node<LoadSceneNode>(c, async ? "Background" : "AtOnce");
    load.level_to_load = "Nowhere";
    load.async_loading = async;
  }
  line(c, "After", "", "the story goes on");
  add_manager(&c);
  frames(2);
  EXPECT_EQ(engine.log().count("LoadSceneNode: no scene named 'Nowhere' in the build list; the story goes on"), 2);
  EXPECT_NE(EventSystem::current(), nullptr);
  EXPECT_FALSE(icon->active_self());
  EXPECT_EQ(dialogue(), "the story goes on");
}

}  // namespace
}  // namespace cadence::story

namespace cadence::story {
namespace {

using Replay = testing::StoryFixture;

// A save taken while a node waits (a fade, a timed wait) resumes on that node: the load replays it and then its
// conversation runs it; that run's finish must move the story on.
TEST_F(Replay, ANodeItsConversationRunsAfterALoadsReplayAdvancesWhenItFinishes) {
  auto& c = conversation("C");
  auto& wait = node<WaitNode>(c, "Wait");
  wait.wait_for_seconds = 0.5f;
  line(c, "After", "", "the story goes on");
  frames(1);
  wait.executed_from_load = true;
  wait.Run_Node();
  c.Start_Conversation_Partway_Through(0);
  frames(40);
  EXPECT_EQ(dialogue(), "the story goes on");
}

}  // namespace
}  // namespace cadence::story
