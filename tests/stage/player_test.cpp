// The player controller in a real stage scene: action arming, jumps and landing, hurts and deaths.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/rigidbody.h"
#include "stage_fixture.h"

using namespace cadence;
using namespace cadence::stage;
using cadence::stage::testing::StageFixture;

TEST(Player, AttacksAndDodgesAlternateWithTheCooldownBetween) {
  StageFixture s;  // Chara_1
  auto& p = s.player();
  const float cool = s.info().ACool;
  s.run(30);  // land and settle before the music starts
  s.tap(Key::C);
  s.run(1);
  EXPECT_FALSE(p.canAttacking);
  EXPECT_FALSE(p.DBAttacking);
  s.tap(Key::C);  // within the cooldown: nothing
  s.run(1);
  EXPECT_FALSE(p.DBAttacking);
  s.run_seconds(cool + 0.05);
  EXPECT_TRUE(p.DBAttacking);
  EXPECT_TRUE(p.DBDodging);  // the first attack armed both second actions
  EXPECT_FALSE(p.canAttacking);
  s.tap(Key::C);
  s.run(1);
  EXPECT_FALSE(p.DBAttacking);
  auto* a = p.game_object().get_component_in_children<Animator>();
  s.run(1);
  EXPECT_EQ(a->current_state().name, "attack2");
  s.run_seconds(cool + 0.05);
  EXPECT_TRUE(p.canAttacking);

  // An attack and a dodge in one frame both happen: each kind has its own first flag.
  s.tap(Key::C);
  s.tap(Key::Z);
  s.run(1);
  EXPECT_FALSE(p.canAttacking);
  EXPECT_FALSE(p.canDodging);
}

TEST(Player, DoubleJumpThenNothingUntilLanding) {
  StageFixture s;
  auto& p = s.player();
  auto& body = *p.game_object().get_component<Rigidbody>();
  s.run(30);
  const float rest = p.transform().position().y;
  s.tap(Key::X);
  s.run(2);
  EXPECT_FALSE(p.Ground);
  EXPECT_TRUE(p.DBJumping);
  EXPECT_GT(body.velocity.y, 0);
  s.run(5);
  s.tap(Key::X);
  s.run(2);
  EXPECT_FALSE(p.DBJumping);
  float high = p.transform().position().y;
  s.tap(Key::X);  // a third press in the air does nothing
  s.run(1);
  EXPECT_LT(body.velocity.y, 12.f);
  s.run_seconds(1.5);
  EXPECT_TRUE(p.Ground);
  EXPECT_TRUE(p.canJumping);
  EXPECT_NEAR(p.transform().position().y, rest, 0.02);
  EXPECT_GT(high, rest + 1);
}

// A jump's drawings last as long as the time in the air, whenever the second jump comes: a state that ended early
// went back to the run cycle, and the character ran on air until it landed.
TEST(Player, NoRunCycleInTheAirAfterAJumpOrADoubleJump) {
  for (int second : {-1, 1, 8, 18, 26}) {  // frames from the first jump to the second; -1: none
    SCOPED_TRACE(second);
    StageFixture s;
    auto& p = s.player();
    auto* a = p.game_object().get_component_in_children<Animator>();
    ASSERT_NE(a, nullptr);
    s.run(30);
    const float rest = p.transform().position().y;
    s.tap(Key::X);
    int airborne = 0;
    for (int frame = 0; frame < 120 && !(frame > 2 && p.Ground); ++frame) {
      if (frame == second) s.tap(Key::X);
      s.run(1);
      if (p.transform().position().y < rest + 0.05f) continue;
      ++airborne;
      const std::string shown = a->current_state().name;
      EXPECT_NE(shown, "run") << "in the air " << frame << " frames after the jump";
      EXPECT_NE(shown, "idle") << "in the air " << frame << " frames after the jump";
    }
    EXPECT_TRUE(p.Ground);
    EXPECT_GT(airborne, 20);
  }
}

TEST(Player, EnemyContactHurtsAtTheEndOfTheFrameUnlessAChargeIsLeft) {
  for (int charges : {0, 1}) {
    SCOPED_TRACE(charges);
    StageFixture s;
    s.run(10);
    auto& info = s.info();
    info.AutoHitting = static_cast<float>(charges);
    float life = info.Life;
    s.state().nowcombo = 7;
    s.player().start_routine("AAUTO");
    EXPECT_EQ(info.Life, life);  // nothing before the frame ends
    s.run(2);
    EXPECT_EQ(info.Life, charges ? life : life - 1);
    EXPECT_EQ(s.state().nowcombo, charges ? 7 : 0);
    EXPECT_EQ(s.state().misscount, charges ? -1 : 0);
    EXPECT_EQ(s.e.log().count("HitbyEnemy"), charges ? 0 : 1);
  }
}

TEST(Player, FallingBelowTheLevelKillsWithoutTheDeathAnimationAndEndsTheGame) {
  StageFixture s;
  s.run(10);
  auto& p = s.player();
  p.transform().set_position({-8, -13, 0});
  p.game_object().get_component<Rigidbody>()->velocity = {};
  s.run(1);
  EXPECT_TRUE(s.info().Dead);
  EXPECT_TRUE(s.e.log().contains("falldown"));
  EXPECT_FALSE(s.e.log().contains("YOUDIED"));
  s.run(2);
  EXPECT_TRUE(s.main().Death);
  EXPECT_TRUE(s.main().Gameover->active_self());
  s.tap(Key::C);
  bool armed = p.canAttacking;
  s.run(1);
  EXPECT_EQ(p.canAttacking, armed);  // no actions once dead
}

TEST(Player, ThePauseIgnoresKeysAndButtonsButNotAnOwedAutomaticAttack) {
  StageFixture s;
  s.run(30);
  auto& p = s.player();
  auto* pause = s.main().game_object().get_component<Pause>();
  pause->SetPause();
  s.run(1);
  s.tap(Key::C);
  s.e->find("Canvas/AttackButton")->get_component<Green>()->StartClick();
  EXPECT_TRUE(s.state().Attack);  // the button's pulse is set all the same
  s.run(1);
  EXPECT_TRUE(p.isstop);
  EXPECT_TRUE(p.canAttacking);  // neither the key nor the button attacked
  s.state().autoattack = true;
  s.run(1);
  EXPECT_FALSE(p.canAttacking);  // the owed attack was made
  EXPECT_FALSE(s.state().autoattack);
  pause->OutPause();
}

TEST(Player, TwoHurtsInOneFrameFromTheLastLifeStillKill) {
  StageFixture s;
  s.run(10);
  auto& info = s.info();
  info.Life = 1;
  info.AutoHitting = 0;
  s.player().start_routine("Hurt");  // a wall
  s.player().start_routine("AAUTO");  // and an enemy, both in this frame
  s.run(1);
  EXPECT_LT(info.Life, 0);
  s.run(1);
  EXPECT_TRUE(info.Dead);
  EXPECT_EQ(s.e.log().count("YOUDIED"), 1);
}
