// Autoplay, the story pause and the components that start conversations.
#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "story_fixture.h"

namespace cadence::story {
namespace {

class Helpers : public testing::StoryFixture {
 protected:
  // A 40-character line printed at 0.02 s per character, then a second line.
  void two_lines() {
    auto& c = conversation("C");
    first = &line(c, "L1", "", std::string(40, 'a'));
    second = &line(c, "L2", "", "second");
    add_manager(&c);
    autoplay = &manager_object->add_component<Autoplay>();
    autoplay->auto_playing = true;
    VNSceneManager::text_scroll_speed = 0.02f;
  }
  // Seconds from the first line's start until the second line runs.
  double time_to_second_line() {
    frames(1);  // the scene starts; the first line runs on the next frame
    frames(1);
    double t = 0;
    while (!second->running() && t < 10) {
      engine.run(1, 1.0 / 60);
      t += 1.0 / 60;
    }
    return t;
  }
  DialogueNode* first = nullptr;
  DialogueNode* second = nullptr;
  Autoplay* autoplay = nullptr;
};

TEST_F(Helpers, AutoplayAdvancesAFinishedLineAfterItsDelay) {
  two_lines();
  EXPECT_NEAR(time_to_second_line(), 0.8 + 1.5, 1.5 / 60);
}

TEST_F(Helpers, MutedAutoplayWaitsHalfASecondLongerAndNotForTheVoice) {
  two_lines();
  AudioListener::set_volume(0);
  EXPECT_NEAR(time_to_second_line(), 0.8 + 2.0, 1.5 / 60);
  AudioListener::set_volume(1);
}

TEST_F(Helpers, APressDuringTheAutoplayDelayDropsThePendingAdvance) {
  two_lines();
  frames(2);
  engine.run_seconds(1.0, 0.01);  // printed, waiting
  ASSERT_TRUE(first->done_printing);
  ASSERT_TRUE(autoplay->advance_pending());
  press_submit();
  ASSERT_TRUE(second->running());
  second->done_printing = false;
  engine.run_seconds(0.6, 0.01);  // the old pending advance comes due here and must not finish line 2
  EXPECT_TRUE(second->running());
}

TEST_F(Helpers, ThePauseFreezesPrintingWaitsAndAutoplay) {
  two_lines();
  auto& pause = manager_object->add_component<Pause>();
  GameObject& menu = engine->create_object("PauseMenu");
  menu.set_active(false);
  pause.pause_menu = &menu;
  pause.pause_all_audio_when_paused = true;
  frames(2);
  engine.run_seconds(0.2, 0.01);
  std::string shown = dialogue();
  pause.PauseGame();
  EXPECT_TRUE(menu.active_self());
  EXPECT_EQ(engine->time().time_scale(), 0);
  EXPECT_TRUE(AudioListener::pause());
  engine.run_seconds(5);
  EXPECT_EQ(dialogue(), shown);
  EXPECT_TRUE(first->running());
  pause.ResumeGame();
  EXPECT_EQ(engine->time().time_scale(), 1);
  EXPECT_FALSE(AudioListener::pause());
  EXPECT_FALSE(menu.active_self());
  engine.run_seconds(0.7 + 1.6, 0.01);
  EXPECT_TRUE(second->running());
}

TEST_F(Helpers, ThePauseHoldsAWait) {
  auto& c = conversation("C");
  auto& wait = node<WaitNode>(c, "Wait");
  wait.wait_for_seconds = 1;
  auto& after = line(c, "After", "", "after");
  add_manager(&c);
  auto& pause = manager_object->add_component<Pause>();
  frames(2);
  engine.run_seconds(0.5);
  pause.PauseGame();
  engine.run_seconds(3);
  EXPECT_EQ(c.Get_Current_Node(), &wait);
  pause.ResumeGame();
  engine.run_seconds(0.6);
  EXPECT_TRUE(after.running());
}

TEST_F(Helpers, ResumingRestoresTimeScaleOneWhateverItWas) {
  auto& pause = manager_object->add_component<Pause>();
  engine->time().set_time_scale(0.5f);
  pause.Toggle_Pause();
  EXPECT_TRUE(pause.paused);
  pause.Toggle_Pause();
  EXPECT_FALSE(pause.paused);
  EXPECT_EQ(engine->time().time_scale(), 1);
}

TEST_F(Helpers, TogglingAutoplayKeepsItInTheSettingsButTheNodeDoesNot) {
  auto& c = conversation("C");
  auto& set = node<SetAutoplayNode>(c, "Autoplay");
  set.set_autoplay_to = false;
  add_manager(&c);
  auto& a = manager_object->add_component<Autoplay>();
  a.use_player_prefs = true;
  frames(1);
  a.ToggleAutoPlay();
  EXPECT_TRUE(a.auto_playing);
  EXPECT_EQ(engine->settings().get_int("AutoPlay"), 1);
  EXPECT_TRUE(engine.log().contains("Auto play set: True"));
  frames(1);
  EXPECT_FALSE(a.auto_playing);
  EXPECT_EQ(engine->settings().get_int("AutoPlay"), 1);
  // The next story scene starts with autoplay on again.
  auto& next = engine->create_object("NextScene").add_component<Autoplay>();
  next.use_player_prefs = true;
  frames(1);
  EXPECT_TRUE(next.auto_playing);
}

TEST_F(Helpers, PressAnyKeyStartsItsConversationOnce) {
  auto& c = conversation("C");
  auto& l = line(c, "L", "", "hello");
  frames(1);
  auto& starter = engine->create_object("Starter").add_component<PressAnyKeyToStartConversation>();
  starter.conversation_to_start = &c;
  Ref<PressAnyKeyToStartConversation> ref = &starter;
  frames(1);
  EXPECT_FALSE(l.running());
  engine->input().press(Key::A);
  frames(1);
  EXPECT_TRUE(l.running());
  engine->input().release(Key::A);
  frames(2);
  EXPECT_FALSE(ref);
}

TEST_F(Helpers, ClickToStartIsAPointerHandlerOnAGraphic) {
  auto& c = conversation("C");
  auto& l = line(c, "L", "", "hello");
  GameObject& door = cadence::testing::make_box(*entire, "Door", {100, 100, 50, 50});
  door.add_component<Image>();
  auto& click = door.add_component<ClickToStartConversation>();
  frames(1);
  EventSystem::current()->click_at({120, 120});
  EXPECT_TRUE(engine.log().contains("No conversation set to start!"));
  click.conversation_to_start = &c;
  EventSystem::current()->click_at({120, 120});
  EXPECT_FALSE(l.running());
  frames(2);
  EXPECT_TRUE(l.running());
}

// The "next" arrow's hop: up to its height and back each period, on real time (a paused story still shows it
// moving), and back at its own place once hidden, so showing it again never starts it from a lifted spot.
TEST_F(Helpers, TheBounceHopsOnRealTimeAndLandsWhereItStartedWhenHidden) {
  GameObject& arrow = cadence::testing::make_box(*entire, "Next", {1500, 20, 40, 40});
  auto& bounce = arrow.add_component<Bounce>();
  bounce.height = 10;
  bounce.period = 1;
  RectTransform& rt = *arrow.get_component<RectTransform>();
  const Vec2 home = rt.anchored_position;
  engine->time().set_time_scale(0);
  float highest = 0, lowest = 1e9f;
  for (int i = 0; i < 60; ++i) {
    engine.run(1, 1.0 / 60);
    highest = std::max(highest, rt.anchored_position.y - home.y);
    lowest = std::min(lowest, rt.anchored_position.y - home.y);
    EXPECT_EQ(rt.anchored_position.x, home.x);
  }
  EXPECT_NEAR(highest, 10, 0.1);
  EXPECT_GE(lowest, 0);
  EXPECT_NEAR(rt.anchored_position.y, home.y, 0.6);  // one period later it is down again
  engine.run(15, 1.0 / 60);  // a quarter in: lifted
  ASSERT_GT(rt.anchored_position.y - home.y, 5);
  arrow.set_active(false);
  EXPECT_EQ(rt.anchored_position.y, home.y);
  arrow.set_active(true);
  engine.run(1, 1.0 / 60);
  EXPECT_LT(rt.anchored_position.y - home.y, 1);
}

// Narration empties the speaker's name: the plate behind it goes with it, and comes back for the next speaker.
TEST_F(Helpers, TheNamePlateShowsOnlyWhileItsNameHasText) {
  GameObject& plate = cadence::testing::make_box(*entire, "Plate", {180, 270, 360, 76});
  auto& picture = plate.add_component<Image>();
  GameObject& name = cadence::testing::make_box(plate, "Name", {20, 5, 320, 60});
  auto& text = name.add_component<Text>();
  plate.add_component<ShowWhileText>().text = &text;
  for (const char* shown : {"Mina", "", "Owner"}) {
    text.text = shown;
    frames(1);
    EXPECT_EQ(picture.enabled(), *shown != '\0') << "name '" << shown << "'";
  }
}

}  // namespace
}  // namespace cadence::story
