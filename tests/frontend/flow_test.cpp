// The scene flow on the game's content: the back button's history, the loading screen (also from a paused game),
// the mode selection's buttons, the timed pop-ups and the exit pop-up.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "frontend/scene_flow.h"
#include "engine/animation/animator.h"
#include "options/option_mgr.h"
#include "player/user_data.h"
#include "test_engine.h"

namespace cadence::frontend {
namespace {

using options::OptionMgr;
using testing::TestEngine;

// Builds small scenes in a test engine, sets the public fields of the frontend components, runs
// frames or seconds and looks at which objects are active and which scene is loaded. A scene
// change is asked for first and read only after the engine has run again. Components that need
// their fields at startup sit on an object that is inactive until those are set. Several cases set
// the time scale to 0, to show that leaving a paused game works and puts the scale back to 1.
std::string active_scene(TestEngine& e) { return e->scenes().active_scene()->name(); }

TEST(SceneHistory, BackGoesToTheSceneBeforeAndSkipsTheStage) {
  struct Case {
    std::vector<int> visits;
    std::string back_to;
  };
  // From 9 the way back passes over 7 and reaches 5, the Hub. 6 is not passed over, so 8 returns
  // to it. Leaving 7 itself goes to 8, the song selection. With no earlier visit the way back ends
  // at the logo.
  for (const Case& c : {Case{{5, 7, 9}, "Hub"}, Case{{5, 6, 8}, "06_ModeSelect"}, Case{{8, 7}, "SongSelect"},
                        Case{{6}, "Logo"}}) {
    SCOPED_TRACE(::testing::PrintToString(c.visits));
    TestEngine e;
    // The visits are kept in OptionMgr, so it has to exist before the first SceneMgr runs.
    e->create_object("OptionMgr").add_component<OptionMgr>();
    SceneMgr* now = nullptr;
    for (int scene : c.visits) {
      now = &e->create_object("Flow").add_component<SceneMgr>();
      // Set before the frame runs, so the component finds its number when it starts. Each visit is
      // a new SceneMgr and no scene is really loaded; "now" ends up as the last one.
      now->NowSceneNumber = scene;
      e.run(1);
    }
    EXPECT_EQ(OptionMgr::instance->NowScene, c.visits.back());
    e->time().set_time_scale(0);  // left from a paused screen
    now->ExitClick();
    e.run(1);
    EXPECT_EQ(active_scene(e), c.back_to);
    EXPECT_EQ(e->time().time_scale(), 1.f);
  }
}

TEST(LoadingScreen, FillsOneStepAFrameAndCompletesFromAPausedGame) {
  std::vector<int> frames_taken;
  for (float time_scale : {1.f, 0.f}) {
    SCOPED_TRACE(time_scale);
    TestEngine e;
    e->time().set_time_scale(time_scale);
    LoadingSceneManager::LoadScene("Hub");
    e.run(1);
    ASSERT_EQ(active_scene(e), "03_CharaSelect");
    // The reference turns false once the bar is destroyed with its scene, which is how the loop
    // sees that loading is over.
    Ref<Image> bar = e->find("Canvas/BarFrame/Bar")->get_component<Image>();
    float last = 0;
    int frames = 0;
    // The cap of 600 frames ends a load that would never finish; the checks below then fail
    // instead of the test hanging.
    while (bar && frames < 600) {
      e.run(1);
      ++frames;
      // The frame just run may have changed the scene, so the bar is tested again before it is
      // read.
      if (!bar) break;
      EXPECT_GE(bar->fill_amount(), last) << "the bar never goes back";
      last = bar->fill_amount();
    }
    EXPECT_EQ(active_scene(e), "Hub");
    EXPECT_GT(last, 0.99f) << "full before the scene changes";
    // The engine's load takes its 30 frames to 0.9; the bar then fills in about a second, not 39 waits of 2.5 s.
    EXPECT_GT(frames, 30);
    EXPECT_LT(frames, 130);
    frames_taken.push_back(frames);
  }
  // Equal frame counts show that the loading does not depend on the time scale.
  EXPECT_EQ(frames_taken[0], frames_taken[1]) << "real time, whatever the time scale";
}

TEST(ModeSelect, ButtonsAreUsableOnlyWhereAStepIsPossible) {
  TestEngine e;
  GameObject& prev = e->create_object("Prev");
  GameObject& next = e->create_object("Next");
  GameObject& modes = e->create_object("Modes");
  // Inactive while it is put together, so that ModeSelect starts with its children and both
  // buttons in place.
  modes.set_active(false);
  // The order of the children is the mode number, which the loop below relies on.
  for (int i = 0; i < 3; ++i) e->create_object("Mode" + std::to_string(i), &modes);
  auto& select = modes.add_component<ModeSelect>();
  select.previousButton = prev.add_component<Button>();
  select.nextButton = next.add_component<Button>();
  modes.set_active(true);
  struct Step {
    int step, mode;
    bool previous, next;
  };
  // The first entry makes no call and checks the state at startup. Then it steps 0, 1, 2; another
  // +1 stays at 2, -2 goes straight to 0 and another -1 stays there. Each button is usable only
  // while a mode lies on its side.
  for (const Step& s : {Step{0, 0, false, true}, Step{1, 1, true, true}, Step{1, 2, true, false},
                        Step{1, 2, true, false}, Step{-2, 0, false, true}, Step{-1, 0, false, true}}) {
    if (s.step) select.ChangeMode(s.step);
    EXPECT_EQ(select.currentMode, s.mode);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(modes.child(j)->active_self(), j == s.mode) << s.mode;
    EXPECT_EQ(select.previousButton->interactable, s.previous) << s.mode;
    EXPECT_EQ(select.nextButton->interactable, s.next) << s.mode;
  }
}

TEST(PopUP, EachPopupFollowsTheOneBeforeAfterItsOwnDelayThenTheLastCloses) {
  TestEngine e;
  GameObject& host = e->create_object("Tips");
  host.set_active(false);
  auto& pop = host.add_component<PopUP>();
  for (int i = 0; i < 3; ++i) {
    GameObject& p = e->create_object("Tip" + std::to_string(i));
    p.set_active(false);
    pop.Popup.push_back(p);
  }
  // Each delay counts from the step before, so the changes come at 1, 1+2=3, 3+3=6 and 6+1=7
  // seconds. The checks lie 0.1 s to either side of those times.
  pop.popup1time = 1;
  pop.popup2time = 2;
  pop.popup3time = 3;
  pop.popup4time = 1;  // past the three pop-ups the steps show nothing and go on
  host.set_active(true);
  // Seconds since start and the pop-up on show then (-1: none).
  double at = 0;
  for (const auto& [until, shown] : {std::pair{0.9, -1}, {1.1, 0}, {2.9, 0}, {3.1, 1}, {5.9, 1}, {6.1, 2},
                                     {6.9, 2}, {7.1, -1}}) {
    // The times in the table count from the start, so only the difference from the last check is
    // run.
    e.run_seconds(until - at);
    at = until;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pop.Popup[i]->active_self(), i == shown) << "at " << until << " s";
  }
}

TEST(EXIT, TheBackKeyShowsThePopupAndOnlyGameQuitQuits) {
  TestEngine e;
  GameObject& popup = e->create_object("ExitPopup");
  popup.set_active(false);
  auto& exit = e->create_object("Exit").add_component<EXIT>();
  exit.exitpop = popup;
  e.run(1);
  e->input().press(Key::Escape);
  e.run(1);
  EXPECT_TRUE(popup.active_self());
  // The key alone must not quit; it only opens the pop-up, and closing that leaves the game
  // running.
  EXPECT_FALSE(e->app().quit_requested());
  exit.CloseExit();
  EXPECT_FALSE(popup.active_self());
  exit.GameQuit();
  EXPECT_TRUE(e->app().quit_requested());
}

TEST(SceneRestart, ReloadsTheSceneTheRestartIndexNames) {
  TestEngine e;
  auto& first = e->create_object("Flow").add_component<frontend::Scene>();
  first.scenenumber = 5;
  auto& second = e->create_object("Other").add_component<frontend::Scene>();
  second.scenenumber = 9;
  // One frame lets both start: the first becomes the instance and the second, finding it taken,
  // goes away.
  e.run(1);
  EXPECT_EQ(frontend::Scene::instance.get(), &first);
  EXPECT_EQ(e->find("Other"), nullptr) << "a second one removes itself";
  e->time().set_time_scale(0);
  e->create_object("Restart").add_component<SceneRestart>().RestartCilck();
  e.run(1);
  // The Hub belongs to the first component's 5. Had the second one taken over, its 9 would have
  // decided.
  EXPECT_EQ(active_scene(e), "Hub");
  EXPECT_EQ(e->time().time_scale(), 1.f);
}

}  // namespace
}  // namespace cadence::frontend

namespace cadence::frontend {
namespace {

TEST(TimedMoves, TheTimerMovesOnScaledTimeAndTheFakeLoadingWaitsRealTime) {
  {
    TestEngine e;
    auto& timer = e->create_object("Timer").add_component<SceneMoverTimer>();
    timer.Timer = 2;
    timer.SceneName = "Hub";
    e.run_seconds(1.9);
    EXPECT_NE(active_scene(e), "Hub");
    // 2.1 s in all, so the move must fall within 0.1 s of the two seconds set above.
    e.run_seconds(0.2);
    EXPECT_EQ(active_scene(e), "Hub");
  }
  {
    TestEngine e;
    // A load of one frame, so that the 1.05 s measured below are almost wholly the fade.
    e->settings().set_int("SceneLoadFrames", 1);
    e->time().set_time_scale(0);  // the fade waits on real time
    auto& fake = e->create_object("Fade").add_component<FakeLoading>();
    fake.fadeouttime = 1;
    fake.LoadScene(5);
    e.run_seconds(0.95);
    EXPECT_NE(active_scene(e), "Hub");
    e.run_seconds(0.1);
    EXPECT_EQ(active_scene(e), "Hub");
  }
}

}  // namespace
}  // namespace cadence::frontend

namespace cadence::frontend {
namespace {

TEST(HandOvers, LeavingTheTitleStateLeadsByTheFirstChoiceAndTheLogoStateToTheTitle) {
  struct Case {
    bool logo, tutorial_done;
    std::string to;
  };
  for (const Case& c : {Case{true, false, "Title"}, Case{false, false, "FirstChoice"}, Case{false, true, "Hub"}}) {
    SCOPED_TRACE(c.to);
    TestEngine e;
    // The user data is a shared instance, so each case sets the flag itself and does not inherit
    // it from the case before.
    player::UserDataManager::Instance().User().IsTutorial = c.tutorial_done;
    auto& animator = e->create_object("Shown").add_component<Animator>();
    AnimatorStateInfo state;
    std::unique_ptr<StateMachineBehaviour> b;
    if (c.logo)
      b = std::make_unique<Logoend>();
    else
      b = std::make_unique<Titleend>();
    // Called directly, so no animation has to play; a default state is enough. Leaving the title
    // goes to the first choice until the tutorial is done and to the Hub afterwards, while leaving
    // the logo goes to the title.
    b->on_state_exit(animator, state, 0);
    e.run(1);
    EXPECT_EQ(active_scene(e), c.to);
    // Both behaviours log the same words, the title's included, and just once for each exit.
    EXPECT_EQ(e.log().count("logo end"), 1);
  }
}

}  // namespace
}  // namespace cadence::frontend
