// The stage main loop: the song clock, pause and resume, the combo display and judging while halted.
#include <gtest/gtest.h>

#include "engine/tween/tweens.h"
#include "engine/ui/rect_transform.h"
#include "stage/result.h"
#include "stage/obstacles.h"
#include "stage_fixture.h"

using namespace cadence;
using namespace cadence::stage;
using cadence::stage::testing::StageFixture;

TEST(MainLoop, ClockCountsDownRealSecondsAndStandsStillWhilePaused) {
  StageFixture s;  // an 80 s song: 01:20
  auto& m = s.main();
  s.info().Life = 999;  // nobody plays: keep the run from ending in game over
  s.run_seconds(0.2);  // howdare has copied the song length
  EXPECT_EQ(m.timeTimer->text, "01:20");
  s.run_seconds(1.0);
  EXPECT_EQ(m.timeTimer->text, "01:19");
  s.run_seconds(19.0);
  EXPECT_EQ(m.timeTimer->text, "01:00");
  s.run_seconds(1.0);
  EXPECT_EQ(m.timeTimer->text, "00:59");  // the minute carried down

  auto* pause = m.game_object().get_component<Pause>();
  pause->SetPause();
  EXPECT_EQ(s.e->time().time_scale(), 0);
  EXPECT_TRUE(s.state().bgstop);
  s.run_seconds(30);
  EXPECT_EQ(m.timeTimer->text, "00:59");
  pause->OutPause();
  EXPECT_EQ(s.e->time().time_scale(), s.state().speedmult);
  s.run_seconds(1.0);
  EXPECT_EQ(m.timeTimer->text, "00:58");
}

TEST(MainLoop, SongLongerThanAMinuteSettlesInTheNextFrame) {
  StageFixture s;
  auto& m = s.main();
  s.run(1);
  m.songtime = 125;  // as howdare leaves it for a 125 s song
  m._Min = 0;
  s.run(1);
  EXPECT_EQ(m.timeTimer->text, "01:65");
  s.run(1);
  EXPECT_EQ(m.timeTimer->text, "02:05");
}

TEST(MainLoop, ComboPunchesOnlyAboveNineAndOnlyWhenItChanges) {
  StageFixture s;
  auto& m = s.main();
  auto& tweens = s.e->tweens();
  auto& combo = m.Combo->game_object();
  struct Step {
    int combo;
    bool punches;
    bool shown;
  };
  const Step steps[] = {{5, false, false}, {9, false, false}, {10, true, true}, {10, false, true},
                        {15, true, true},  {15, false, true}, {0, false, false}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.combo);
    tweens.kill(combo);
    s.state().nowcombo = st.combo;
    s.run(1);
    EXPECT_EQ(tweens.active_count(combo) > 0, st.punches);
    tweens.kill(combo);
    s.run(1);
    EXPECT_EQ(combo.transform().local_scale() == Vec3::one(), st.shown);
  }
}

TEST(MainLoop, HaltedRunJudgesNothing) {
  StageFixture s;
  s.run(5);
  auto* attack = s.e->find_object_of_type<Attack>();
  auto* level = s.e->find("LevelMaker");
  GameObject* enemy = nullptr;
  for (size_t i = 0; i < level->child_count() && !enemy; ++i)
    if (level->child(i)->get_component<enemydie>()) enemy = level->child(i);
  ASSERT_TRUE(enemy);
  attack->enemyNoteList.push_back(enemy);
  s.state().bgstop = true;
  attack->CheckTiming();
  EXPECT_EQ(attack->enemyNoteList.size(), 1u);
  EXPECT_EQ(s.state().badcount + s.state().coolcount + s.state().goodcount, 0);
  s.state().bgstop = false;
  attack->CheckTiming();
  EXPECT_TRUE(attack->enemyNoteList.empty());
  EXPECT_EQ(s.state().badcount, 1);  // far from the band: judged, but Bad
  EXPECT_EQ(s.state().nowcombo, 0);
}

namespace {
// The level's enemies, in level order.
std::vector<GameObject*> enemies(StageFixture& s) {
  std::vector<GameObject*> out;
  GameObject* level = s.e->find("LevelMaker");
  for (size_t i = 0; level && i < level->child_count(); ++i)
    if (level->child(i)->get_component<enemydie>()) out.push_back(level->child(i));
  return out;
}
// Puts an obstacle at world x by moving it along the level.
void place_at(GameObject& o, float x) {
  Vec3 p = o.transform().position();
  o.transform().set_position({x, p.y, p.z});
}
}  // namespace

TEST(MainLoop, FirstEnteredObstacleIsJudgedFirstAndItsVerdictPopsUpOnce) {
  StageFixture s;
  s.run(5);
  auto found = enemies(s);
  ASSERT_GE(found.size(), 2u);
  auto* attack = s.e->find_object_of_type<Attack>();
  place_at(*found[0], -4.3f);  // in the Cool band
  place_at(*found[1], -3.4f);  // on the approaching side's Good band
  attack->enemyNoteList = {found[0], found[1]};
  attack->CheckTiming();
  EXPECT_EQ(attack->enemyNoteList.size(), 1u);
  EXPECT_EQ(attack->enemyNoteList.front().get(), found[1]);
  EXPECT_EQ(s.state().nowscore, 100);
  EXPECT_EQ(s.state().coolcount, 1);
  EXPECT_TRUE(s.state().thiscool);
  s.run(1);
  EXPECT_FALSE(s.state().thiscool);  // cleared at the end of the frame that saw it
  EXPECT_EQ(s.e.log().count("docool"), 1);
  attack->CheckTiming();
  EXPECT_EQ(s.state().nowscore, 150);
  EXPECT_EQ(s.state().goodcount, 1);
  EXPECT_EQ(s.state().nowcombo, 2);
  s.run(1);
  EXPECT_EQ(s.e.log().count("dogool"), 1);
}

namespace {
// Clicks an element where it sits on screen, through the pointer, as a player's finger would.
void click(StageFixture& s, const char* path) {
  Vec2 at = s.e->find(path)->get_component<RectTransform>()->world_rect().center();
  s.e->input().pointer_press(at);
  s.e->input().pointer_release(at);
  s.run(2);
}
}  // namespace

TEST(MainLoop, OnceTheEndMarkerHasPassedThePauseNoLongerOpensAndResumeRestartsNothing) {
  StageFixture s;
  s.info().Life = 999;
  s.run(10);
  auto marker = s.e->resources().load<Template>("Stage/EndMarker");
  ASSERT_TRUE(marker);
  s.e->instantiate(*marker, {-3.5f, 0, 0}, Quat{}, s.e->find("LevelMaker"));  // just before the music trigger
  for (int f = 0; f < 30 && !s.main().run_over(); ++f) s.run(1);
  ASSERT_TRUE(s.main().run_over()) << "the end marker never passed";

  click(s, "Canvas/PauseButton");  // between the end marker and the clear panel
  EXPECT_FALSE(s.main().Pause->active_self());
  EXPECT_FALSE(s.state().anistop);
  EXPECT_GT(s.e->time().time_scale(), 0.f);

  // The clear panel comes, and with the clock running the result screen goes on to its rank.
  s.run_seconds(s.main().ResultDelay + 2.5);
  ASSERT_TRUE(s.main().Gameclear->active_self());
  auto* counter = s.e->find_object_of_type<ScoreCounter>();
  ASSERT_TRUE(counter);
  EXPECT_GE(counter->chosen_rank, 0);

  // A resume now (nothing is paused) leaves the finished run where it stopped.
  auto* level = s.e->find("LevelMaker");
  s.main().game_object().get_component<Pause>()->OutPause();
  Vec3 before = level->transform().position();
  s.run(10);
  EXPECT_EQ(level->transform().position(), before);
  EXPECT_FALSE(level->get_component<Levelplayer>()->start_);
  EXPECT_TRUE(s.main().timepause);
  EXPECT_TRUE(s.state().bgstop);
}

// A run that has died halts for good; its card's own buttons are the way on: a fresh try of the same stage, or back
// (to the hub here, where no history was kept). Clicked where they are drawn, past the dark overlay behind the card.
TEST(MainLoop, TheGameOverCardOffersAFreshTryAndTheWayBack) {
  struct Case {
    const char* button;
    const char* scene;
  };
  for (const Case c : {Case{"Canvas/Gameover/Retry", "Stage"}, Case{"Canvas/Gameover/Leave", "Hub"}}) {
    SCOPED_TRACE(c.button);
    StageFixture s;
    s.main().Death = true;
    s.run(5);
    ASSERT_TRUE(s.main().Gameover->active_self());
    ASSERT_TRUE(s.e->find(c.button)) << "the card has no such button";
    click(s, c.button);
    const Scene* now = s.e->scenes().active_scene();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->name(), c.scene);
    EXPECT_EQ(s.e->time().time_scale(), 1.f);
    // a fresh run, not the dead one still standing
    if (MainSys* m = s.e->find_object_of_type<MainSys>()) {
      EXPECT_FALSE(m->Death || m->Gameover->active_self());
    }
  }
}
