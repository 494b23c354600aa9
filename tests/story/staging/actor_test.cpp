// Actors and the actor manager: where the lines stand, the glide, darkening and lightening, actors on their way
// out, removal and reuse.
#include <gtest/gtest.h>

#include "staging_fixture.h"

namespace cadence::story {
namespace {

using Actors = testing::StagingFixture;
using P = Actor_Positions;

std::vector<float> xs(const std::vector<Ref<Actor>>& line) {
  std::vector<float> out;
  for (auto& a : line) out.push_back(a->desired_position.x);
  return out;
}

void expect_xs(const std::vector<float>& got, const std::vector<float>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-3f) << "index " << i;
}

TEST_F(Actors, LinesShareTheHalfScreenAndTheCentreGroupSitsInTheMiddle) {
  struct Case {
    int left, centre, right;
    std::vector<float> left_x, centre_x, right_x;
  };
  const float a1 = 100 / 1.5f, a2 = 200 / 1.5f;
  std::vector<Case> cases = {
      {1, 0, 1, {-320}, {}, {320}},
      {2, 0, 2, {-480, -160}, {}, {480, 160}},
      {0, 1, 0, {}, {0}, {}},
      {0, 2, 0, {}, {50, -50}, {}},
      {1, 1, 0, {-(540.f) - a1 + 270}, {0}, {}},
      {2, 2, 1, {-440 - a2 + 110, -220 - a2 + 110}, {50, -50}, {440 + a2 - 220}},
      {1, 3, 1, {-370}, {100, 0, -100}, {370}},
      {2, 3, 2, {-455, -285}, {100, 0, -100}, {455, 285}},
  };
  int serial = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.left << " left, " << k.centre << " centre, " << k.right << " right");
    ActorManager::clear_lists();
    for (int i = 0; i < k.left; ++i) on_stage("L" + std::to_string(serial++), P::LEFT);
    for (int i = 0; i < k.centre; ++i) on_stage("C" + std::to_string(serial++), P::CENTER);
    for (int i = 0; i < k.right; ++i) on_stage("R" + std::to_string(serial++), P::RIGHT);
    expect_xs(xs(ActorManager::left_actors), k.left_x);
    expect_xs(xs(ActorManager::center_actors), k.centre_x);
    expect_xs(xs(ActorManager::right_actors), k.right_x);
  }
}

TEST_F(Actors, GlidesAFractionOfTheWayEachFrameAndIsStillOnceThere) {
  Actor& a = on_stage("Mina", P::LEFT);
  frames(1);
  EXPECT_FALSE(a.is_moving);
  a.set_local_position({0, 0, 0});  // 320 from its place
  frames(1);
  EXPECT_NEAR(a.local_position().x, -320 * 3 / 60.f, 1e-3f);
  EXPECT_TRUE(a.is_moving);
  int frames_moving = 1;
  while (a.is_moving && frames_moving < 600) {
    frames(1);
    ++frames_moving;
  }
  EXPECT_GT(frames_moving, 60);
  EXPECT_LT(std::abs(a.local_position().x + 320), 1.5f);
  a.desired_position.z = 5;  // a target that differs only in depth never counts as moving
  a.set_local_position({-320, 0, 0});
  frames(1);
  EXPECT_FALSE(a.is_moving);
}

// At 60 frames a second a 0.03 s wait takes two frames: darkening reaches its grey on the tenth tick (0.3 s),
// lightening its white on the twentieth (about 0.6 s).
TEST_F(Actors, DarkenReachesGreyOnItsTenthTickAndLightenWhiteOnItsTwentieth) {
  Actor& a = on_stage("Mina", P::LEFT);
  const Color grey{0.5f, 0.5f, 0.5f, 1}, white{1, 1, 1, 1};
  a.Darken();
  EXPECT_NEAR(colour(a).r, 0.95f, 1e-5f);
  frames(17);
  EXPECT_GT(colour(a).r, 0.5f + 1e-4f);
  frames(1);  // 0.3 s
  EXPECT_TRUE(nearly_equal(colour(a), grey));
  frames(30);
  EXPECT_TRUE(nearly_equal(colour(a), grey));
  a.Lighten();
  EXPECT_NEAR(colour(a).r, 0.525f, 1e-5f);
  frames(37);
  EXPECT_LT(colour(a).r, 1.f - 1e-4f);
  frames(1);
  EXPECT_TRUE(nearly_equal(colour(a), white));
}

// A step that does not divide 0.5 stops at the grey instead of going on to black; a step of 0 or less gives the
// end colour at once.
TEST_F(Actors, DarkeningAlwaysEndsAtTheGreyWhateverTheStep) {
  struct Case {
    float step;
    int frames_to_grey;
  };
  for (const Case& k : std::vector<Case>{{0.03f, 32}, {0.3f, 2}, {0.f, 0}, {-0.1f, 0}}) {
    SCOPED_TRACE(k.step);
    Actor& a = on_stage("A" + std::to_string(k.frames_to_grey) + std::to_string(k.step), P::LEFT);
    a.brigthness_change = k.step;
    a.Darken();
    frames(k.frames_to_grey);
    EXPECT_NEAR(colour(a).r, 0.5f, 1e-5f);
    frames(60);
    EXPECT_NEAR(colour(a).r, 0.5f, 1e-5f) << "and stays there";
    a.Lighten();
    if (k.step <= 0) {
      EXPECT_EQ(colour(a).r, 1.f) << "at once";
    }
    frames(120);
    EXPECT_EQ(colour(a).r, 1.f);
  }
}

// Dimming the cast while one actor fades out used to cancel its exit and leave it on stage for ever, and the
// change of conversation waiting for it with it.
TEST_F(Actors, DimmingTheCastLeavesAnActorOnItsWayOutAlone) {
  Actor& leaving = on_stage("Jun", P::RIGHT);
  Actor& staying = on_stage("Mina", P::LEFT);
  leaving.Fade_Out(0.5f);
  frames(5);
  float alpha = colour(leaving).a;
  ActorManager::Brighten_All_Actors();
  ActorManager::Darken_All_Actors_But(&leaving);
  ActorManager::Darken_All_Actors();
  leaving.Darken();
  leaving.Lighten();
  frames(1);
  EXPECT_LT(colour(leaving).a, alpha) << "still fading";
  EXPECT_EQ(colour(leaving).r, 1.f);
  EXPECT_EQ(StagingSeam::get().exiting_actor_count(), 1);
  frames(40);
  EXPECT_FALSE(ActorManager::Is_Actor_On_Scene("Jun"));
  EXPECT_EQ(StagingSeam::get().exiting_actor_count(), 0);
  EXPECT_FALSE(leaving.game_object().active_self());
  EXPECT_TRUE(engine.log().contains("Removing actor Jun"));
  EXPECT_LT(colour(staying).r, 1.f) << "the one staying was dimmed";
}

TEST_F(Actors, AFadingActorKeepsItsPlaceUntilRemovedAndASlidingOneClosesUpOnRemoval) {
  Actor& outer = on_stage("A", P::LEFT);
  Actor& inner = on_stage("B", P::LEFT);
  outer.Fade_Out(0.2f);
  ActorManager::Reevaluate_All_Actor_Positions();
  EXPECT_NEAR(inner.desired_position.x, -160, 1e-3f);
  frames(15);
  EXPECT_NEAR(inner.desired_position.x, -320, 1e-3f);

  Actor& right = on_stage("C", P::RIGHT);
  right.Slide_Out(1);
  EXPECT_EQ(right.desired_position.x, 900);
  EXPECT_TRUE(ActorManager::right_actors.empty());
  right.Slide_Out(1);  // a second slide changes nothing
  EXPECT_TRUE(right.remove_when_out_of_sight);
  int n = 0;
  while (ActorManager::Is_Actor_On_Scene("C") && n < 600) {
    frames(1);
    ++n;
  }
  EXPECT_FALSE(ActorManager::Is_Actor_On_Scene("C"));
  EXPECT_GE(900 - right.local_position().x, 0.f);
  EXPECT_LE(900 - right.local_position().x, 30.f) << "removed within 30 units of the exit";
}

TEST_F(Actors, RemovingAnActorDeletesItsSaveRecordsAndAReturningActorIsResetAndHasNone) {
  Actor& a = on_stage("Mina", P::LEFT);
  auto& c = conversation("C");
  auto& enter = node<EnterActorNode>(c, "Enter");
  SaveManager::SetSaveFeature(&enter, &a.game_object());
  a.game_object().transform().set_local_scale({-1, 1, 1});
  a.cur_image->override_sprite = sprite("Mina_Happy");
  a.Darken();
  frames(3);
  ASSERT_EQ(SaveManager::features_of(a.game_object()).size(), 1u);
  ActorManager::Remove_Actor("Mina");
  EXPECT_TRUE(SaveManager::features_of(a.game_object()).empty());
  Actor* back = ActorManager::Instantiate_Actor("Mina", P::RIGHT, nullptr);
  ASSERT_EQ(back, &a) << "the same object, reused";
  EXPECT_TRUE(SaveManager::features_of(a.game_object()).empty());
  EXPECT_EQ(colour(a), (Color{1, 1, 1, 1}));
  EXPECT_EQ(a.cur_image->active_sprite().path(), "Test/Mina_Normal");
  EXPECT_EQ(a.game_object().transform().local_scale().x, 1.f);
}

TEST_F(Actors, EnteringTwiceKeepsOneActorAndAnEntryThatCannotBeMadeGivesNothing) {
  Actor& a = on_stage("Mina", P::LEFT);
  EXPECT_EQ(ActorManager::Instantiate_Actor("Mina", P::RIGHT, nullptr), &a);
  EXPECT_EQ(a.position, P::LEFT);
  EXPECT_EQ(ActorManager::actors_on_scene.size(), 1u);
  EXPECT_TRUE(engine.log().contains("Actor Mina already on scene"));
  EXPECT_EQ(ActorManager::Instantiate_Actor("Nobody", P::LEFT, nullptr), nullptr);
  EXPECT_EQ(ActorManager::actors_on_scene.size(), 1u);
  ui->actor_parent = nullptr;
  EXPECT_EQ(ActorManager::Instantiate_Actor("Jun", P::LEFT, nullptr), nullptr);
}

TEST_F(Actors, MovingAlongALineAndTheCustomPlace) {
  Actor& a = on_stage("A", P::LEFT);
  Actor& b = on_stage("B", P::LEFT);
  ActorManager::Move_Actor_Inwards(&a);
  EXPECT_EQ(ActorManager::left_actors.back().get(), &a);
  ActorManager::Move_Actor_Outwards(&a);
  EXPECT_EQ(ActorManager::left_actors.front().get(), &a);
  EXPECT_NEAR(b.desired_position.x, -160, 1e-3f);
  ActorManager::Add_Actor_To(&a, P::LEFT);  // already there: stays outermost
  EXPECT_EQ(ActorManager::left_actors.front().get(), &a);

  cast("Owner");
  GameObject& marker = cadence::testing::make_box(*layer, "Marker", {0, 0, 1, 1});
  set_ui_local_position(marker, {-200, 40, 0});
  Actor* owner = ActorManager::Instantiate_Actor("Owner", P::CUSTOM, &marker);
  ASSERT_NE(owner, nullptr);
  EXPECT_EQ(owner->desired_position, (Vec3{-200, 40, 0}));
  owner->set_local_position(owner->desired_position);
  EXPECT_EQ(ActorManager::Closest_Side_To_Exit(*owner).x, -900);
  EXPECT_EQ(owner->position, P::CUSTOM);
  ActorManager::Move_Actor_Inwards(owner);
  ActorManager::Move_Actor_Outwards(owner);
  EXPECT_EQ(ActorManager::left_actors.size(), 2u);
  EXPECT_EQ(owner->desired_position, (Vec3{-200, 40, 0}));
}

}  // namespace
}  // namespace cadence::story

namespace cadence::story {
namespace {

using TwoScenes = testing::StagingFixture;

// During a load the old story scene's actors still run for a frame beside the new scene's: one finishing its
// exit must take only itself off, not the new scene's actor of the same name.
TEST_F(TwoScenes, AnActorEndingItsExitRemovesItselfNotAnotherOfItsName) {
  Actor& old_copy = on_stage("Mina", P::LEFT);
  old_copy.Fade_Out(0.1f);
  ActorManager::clear_lists();  // the new scene's manager wakes
  GameObject& other = cadence::testing::make_box(*layer, "Mina2", {0, 0, 300, 600});
  other.add_component<Image>();
  auto& fresh = other.add_component<Actor>();
  fresh.actor_name = "Mina";
  ActorManager::actors_on_scene.emplace_back(&fresh);
  ActorManager::Add_Actor_To(&fresh, P::LEFT);
  frames(20);
  EXPECT_FALSE(old_copy.game_object().active_self());
  EXPECT_EQ(ActorManager::Get_Actor("Mina"), &fresh);
  EXPECT_TRUE(fresh.game_object().active_self());
}

}  // namespace
}  // namespace cadence::story
