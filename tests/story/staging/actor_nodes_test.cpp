// The cast nodes: when each finishes, entries that cannot be made, exits, flips and their save record, and the
// change of an actor's picture.
#include <gtest/gtest.h>

#include "staging_fixture.h"

namespace cadence::story {
namespace {

using ActorNodes = testing::StagingFixture;
using P = Actor_Positions;

// Fixture for one node under test. A test builds it with first(), sets its fields, calls run() and
// then either checks finished() at once or counts frames. Calling first() again makes a new
// conversation and points c at it, so run() and the later checks follow the newest one.
class ActorNodesRun : public testing::StagingFixture {
 protected:
  // A conversation with `first` (set up by the caller) followed by a line that shows once `first` finished.
  template <class T>
  T& first(const std::string& name = "Node") {
    c = &conversation("C");
    auto& n = node<T>(*c, name);
    line(*c, "After", "", "next");
    frames(1);
    return n;
  }
  void run() { c->Start_Conversation(); }
  // Frames until the node finishes (the line after it shows), at most `limit`.
  int frames_to_finish(int limit = 600) {
    // Gives 0 when the node already finished inside run(), and the limit when it does not finish
    // in time, so a node that hangs ends the loop instead of blocking the test run.
    int n = 0;
    while (!finished() && n < limit) {
      frames(1);
      ++n;
    }
    return n;
  }
};

// Slide_In counts as finished while the actor is still at the marker: the node does not wait for
// the glide. Only the fade holds the story up.
TEST_F(ActorNodesRun, EntrancesFinishAtOnceExceptAFadeWhichWaitsItsTimeAndAFifth) {
  struct Case {
    Entrance_Type how;
    int frames;
  };
  for (const Case& k : std::vector<Case>{{Entrance_Type::Slide_In, 0}, {Entrance_Type::None, 0}, {Entrance_Type::Fade_In, 72}}) {
    SCOPED_TRACE(static_cast<int>(k.how));
    // Each case starts with an empty stage and its own actor name. An actor left over on the right
    // would share that half and move the expected place away from 320.
    ActorManager::clear_lists();
    std::string name = "Mina" + std::to_string(static_cast<int>(k.how));
    cast(name);
    auto& enter = first<EnterActorNode>();
    enter.actor_name = name;
    enter.entrance_type = k.how;
    enter.destination = P::RIGHT;
    run();
    Actor* a = ActorManager::Get_Actor(name);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(SaveManager::features_of(a->game_object()).size(), 1u) << "recorded on the actor";
    if (k.how == Entrance_Type::Slide_In) {
      EXPECT_EQ(a->local_position().x, 900) << "from the right marker";
    }
    if (k.how == Entrance_Type::Fade_In) {
      EXPECT_EQ(a->local_position().x, 320) << "at its place at once";
    }
    // At 60 frames a second 1.2 s is 72 frames; the other two entrances have finished inside
    // run(), so their count is 0.
    EXPECT_EQ(frames_to_finish(), k.frames);  // 1.2 s for a 1 s fade
    // The old conversation goes and the panel is emptied, because the text left by this case would
    // otherwise look like the next case having finished.
    engine->destroy_immediate(c->game_object());
    ui->text_panel->text.clear();
  }
}

TEST_F(ActorNodesRun, AReplayedEntranceStandsTheActorInPlaceAtOnce) {
  for (Entrance_Type how : {Entrance_Type::Slide_In, Entrance_Type::Fade_In}) {
    SCOPED_TRACE(static_cast<int>(how));
    ActorManager::clear_lists();
    std::string name = "Jun" + std::to_string(static_cast<int>(how));
    cast(name);
    // This node belongs to no conversation. It is run by hand with executed_from_load set, as a
    // load would do it, and no frame passes before the checks, so neither a glide nor a fade can
    // have helped.
    auto& enter = engine->create_object("Enter" + name).add_component<EnterActorNode>();
    enter.actor_name = name;
    enter.entrance_type = how;
    enter.destination = P::RIGHT;
    enter.executed_from_load = true;
    enter.Run_Node();
    Actor* a = ActorManager::Get_Actor(name);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->local_position().x, 320);
    EXPECT_EQ(colour(*a).a, 1.f);
    EXPECT_FALSE(enter.executed_from_load) << "finished";
  }
}

// A node that fails must still finish, since the conversation moves on only then. The actor list
// is checked as well, so that a failed entry leaves no half-made actor on the scene.
TEST_F(ActorNodesRun, AnEntryThatCannotBeMadeIsLoggedAndTheStoryGoesOn) {
  auto& enter = first<EnterActorNode>();
  enter.actor_name = "Stranger";  // no actor of that name, no template
  run();
  frames(1);
  EXPECT_TRUE(finished());
  EXPECT_TRUE(engine.log().contains("EnterActorNode: actor Stranger could not be brought on; the story goes on",
                                    LogLevel::Error));
  EXPECT_TRUE(ActorManager::actors_on_scene.empty());
}

TEST_F(ActorNodesRun, AnExitWaitsForTheActorToGoFadeWinningOverSlide) {
  on_stage("Jun", P::LEFT);
  auto& exit = first<ExitActorNode>();
  exit.actor_name = "Jun";
  exit.fade_out = exit.slide_out = true;
  exit.fade_out_time = 0.5f;
  run();
  // Slide_Out sets remove_when_out_of_sight, so a false value here shows that the fade was chosen
  // although both flags are set.
  EXPECT_FALSE(ActorManager::Get_Actor("Jun")->remove_when_out_of_sight) << "fading, not sliding";
  int n = frames_to_finish();
  EXPECT_FALSE(ActorManager::Is_Actor_On_Scene("Jun"));
  // The fade lasts 0.5 s, or 30 frames. The node looks for the actor's absence every 0.1 s, or 6
  // frames, so it may notice up to one interval late; the seventh frame is slack for rounding.
  EXPECT_GE(n, 30);
  EXPECT_LE(n, 30 + 7) << "on the first 0.1 s test after the fade";
}

TEST_F(ActorNodesRun, ExitAllWithoutFlagsRemovesEveryoneAtOnceLastEnteredFirst) {
  on_stage("A", P::LEFT);
  on_stage("B", P::RIGHT);
  first<ExitAllActorsNode>();
  run();
  EXPECT_TRUE(ActorManager::actors_on_scene.empty());
  // The log keeps its texts in the order they were written, so comparing the two iterators
  // compares the order of removal. B entered last and must come first.
  auto texts = engine.log().texts();
  auto b = std::find(texts.begin(), texts.end(), "Exit all immediately: B");
  auto a = std::find(texts.begin(), texts.end(), "Exit all immediately: A");
  EXPECT_LT(b, a);
  EXPECT_EQ(frames_to_finish(), 0);
}

TEST_F(ActorNodesRun, NodesNamingAnActorOffStageSayItAndFinish) {
  // Built by hand because first() takes a single node. Seven nodes run one after another, and a
  // node that did not finish would keep the line after them from showing.
  c = &conversation("C");
  node<DarkenActorNode>(*c, "Darken").actor_name = "Ghost";
  node<BrightenActorNode>(*c, "Brighten").actor_name = "Ghost";
  node<FlipActorFacingNode>(*c, "Flip").actor_name = "Ghost";
  node<BringActorForwardNode>(*c, "Front").actor_name = "Ghost";
  node<ChangeSideNode>(*c, "Side").actor_name = "Ghost";
  node<MoveActorInwardsNode>(*c, "Move").actor_name = "Ghost";
  node<ChangeActorImageNode>(*c, "Image").actor_name = "Ghost";
  line(*c, "After", "", "next");
  frames(1);
  run();
  EXPECT_TRUE(finished());
  // Five of the seven nodes share this wording and the other two have a message each, checked
  // below, which accounts for all seven.
  EXPECT_EQ(engine.log().count("Ghost is not on the scene. Remember to correctly name your actor and use 'EnterActorNode'"), 5);
  EXPECT_TRUE(engine.log().contains("Actor Ghost is not on the scene. Use EnterActorNode to place them on the scene"));
  EXPECT_TRUE(engine.log().contains("Ghost actor is not on the scene. Please use an Enter Actor Node for Ghost"));
}

// The save keeps one record per node type, so a record of "flip" must mean "mirrored": an actor flipped twice
// used to come back mirrored from a load.
TEST_F(ActorNodesRun, TheFlipRecordIsKeptOnlyWhileTheActorIsMirroredAndItsReplayMirrors) {
  Actor& a = on_stage("Sora", P::LEFT);
  auto& flip = first<FlipActorFacingNode>();
  flip.actor_name = "Sora";
  // Counts only records whose type is that of the flip node, so records of other node types on the
  // actor would not disturb the result.
  auto flips = [&] {
    int n = 0;
    for (auto* f : SaveManager::features_of(a.game_object()))
      if (f->node_type() == &flip.type()) ++n;
    return n;
  };
  auto scale_x = [&] { return a.game_object().transform().local_scale().x; };
  flip.Run_Node();
  EXPECT_EQ(scale_x(), -1);
  EXPECT_EQ(flips(), 1);
  flip.Run_Node();
  EXPECT_EQ(scale_x(), 1);
  EXPECT_EQ(flips(), 0);
  // Replaying from scale 1 and from -1 must both end at -1. A replay that toggled, as a played
  // flip does, would turn -1 back into 1.
  for (float before : {1.f, -1.f}) {
    a.game_object().transform().set_local_scale({before, 1, 1});
    flip.executed_from_load = true;
    flip.Run_Node();
    EXPECT_EQ(scale_x(), -1) << "a replay mirrors, from either facing";
    EXPECT_FALSE(flip.executed_from_load);
  }
}

TEST_F(ActorNodesRun, ADarkenIsRecordedUntilABrightenAndItsReplayGivesTheGreyAtOnce) {
  Actor& a = on_stage("Jun", P::RIGHT);
  auto& darken = first<DarkenActorNode>();
  darken.actor_name = "Jun";
  auto& brighten = engine->create_object("Brighten").add_component<BrightenActorNode>();
  brighten.actor_name = "Jun";
  // The brighten node stands outside the conversation, so its finish must not try to move a story
  // on.
  brighten.go_to_next_node = false;
  darken.Run_Node();
  EXPECT_EQ(SaveManager::features_of(a.game_object()).size(), 1u);
  brighten.Run_Node();
  EXPECT_TRUE(SaveManager::features_of(a.game_object()).empty());
  // Gives the brightening time to end, so the grey checked below can come only from the replay. A
  // played darken would show 0.95 after its first step, not 0.5.
  frames(60);
  darken.executed_from_load = true;
  darken.Run_Node();
  EXPECT_NEAR(colour(a).r, 0.5f, 1e-6f) << "at once";
  EXPECT_EQ(colour(a).a, 1.f);
}

TEST_F(ActorNodesRun, ChangeSideMovesToTheInnerEndOfTheNewSide) {
  Actor& a = on_stage("A", P::LEFT);
  on_stage("B", P::RIGHT);
  auto& side = first<ChangeSideNode>();
  side.actor_name = "A";
  side.destination = P::RIGHT;
  run();
  EXPECT_TRUE(finished());
  EXPECT_EQ(a.position, P::RIGHT);
  // The back of a side's list is its inner end. With two actors on the right the places are 480
  // for B, who was there first, and 160 for A. Only the target is checked, as the glide there
  // takes many frames.
  EXPECT_EQ(ActorManager::right_actors.back().get(), &a);
  EXPECT_NEAR(a.desired_position.x, 160, 1e-3f);
}

// The glide covers a twentieth of the remaining way each frame and so slows down near its end,
// which is why the wait exceeds 60 frames. It stops just short of the target, hence the tolerance
// of 1.5 around -160, the inner of the two places.
TEST_F(ActorNodesRun, AMoveThatWaitsFinishesWhenTheActorStands) {
  on_stage("A", P::LEFT);
  on_stage("B", P::LEFT);
  auto& move = first<MoveActorInwardsNode>();
  move.actor_name = "A";
  move.wait_until_actor_has_stopped = true;
  run();
  int n = frames_to_finish();
  EXPECT_GT(n, 60);
  EXPECT_FALSE(ActorManager::Get_Actor("A")->is_moving);
  EXPECT_LT(std::abs(ActorManager::Get_Actor("A")->local_position().x + 160), 1.5f);
}

// Puts Mina on stage with a picture change ready to run. During a cross-fade own() already carries
// the new picture and rises, while child() shows the old one and falls.
class ActorImage : public ActorNodesRun {
 protected:
  ActorImage() {
    actor = &on_stage("Mina", P::LEFT);
    change = &first<ChangeActorImageNode>();
    change->actor_name = "Mina";
    change->new_image = sprite("Mina_Happy");
  }
  Image& own() { return *actor->cur_image; }
  Image& child() { return *actor->fading_child_image; }
  Actor* actor = nullptr;
  ChangeActorImageNode* change = nullptr;
};

TEST_F(ActorImage, ACrossFadeEndsWithTheNewPictureOpaqueAndTheChildHidden) {
  run();
  EXPECT_TRUE(child().game_object().active_self());
  EXPECT_EQ(child().active_sprite().path(), "Test/Mina_Normal");
  frames(12);  // 0.2 s: half way
  EXPECT_NEAR(own().color.a, 0.5f, 0.03f);
  EXPECT_NEAR(own().color.a + child().color.a, 1.f, 0.05f);
  int n = frames_to_finish();
  // The 12 frames run before the half-way check are added, as frames_to_finish() counts from its
  // own call.
  EXPECT_EQ(12 + n, 27) << "0.44 s";
  EXPECT_FALSE(child().game_object().active_self());
  EXPECT_EQ(own().color.a, 1.f);
  EXPECT_EQ(own().active_sprite().path(), "Test/Mina_Happy");
  EXPECT_EQ(SaveManager::features_of(actor->game_object()).size(), 1u);
}

// Finishing or stopping mid-way used to leave the actor half transparent (alpha 0.625 after 0.25 s).
TEST_F(ActorImage, FinishingOrStoppingMidWaySnapsToTheEnd) {
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stop" : "finish");
    // The previous pass left the new picture in place, so the old one is put back to give the
    // change something to do.
    own().override_sprite = sprite("Mina_Normal");
    run();
    frames(15);  // 0.25 s
    // Makes sure the fade is really under way; otherwise the checks after the stop or finish would
    // prove nothing.
    ASSERT_LT(own().color.a, 1.f);
    if (stop)
      change->Stop_Node();
    else
      change->Finish_Node();
    EXPECT_EQ(own().color.a, 1.f);
    EXPECT_EQ(own().active_sprite().path(), "Test/Mina_Happy");
    EXPECT_FALSE(child().game_object().active_self());
    // Half a second is longer than what was left of the fade, so a fade still running would show
    // up in the alpha.
    frames(30);
    EXPECT_EQ(own().color.a, 1.f) << "nothing runs on";
    // Rewinds the conversation so that the second pass can run the same node again.
    c->Reset_Conversation();
  }
}

TEST_F(ActorImage, NoLengthOrNoFadeSwitchesAtOnceLeavingTheChildAlone) {
  // A length of zero, a negative length and a switched-off fade with a valid length must all take
  // the immediate path, finishing inside run().
  for (auto [fade, length] : std::vector<std::pair<bool, float>>{{true, 0.f}, {true, -1.f}, {false, 0.4f}}) {
    SCOPED_TRACE(::testing::Message() << fade << " " << length);
    frames(1);  // a conversation runs again only in a later frame
    own().override_sprite = sprite("Mina_Normal");
    ui->text_panel->text.clear();
    change->fade_in_new_image = fade;
    change->fade_out_time = length;
    run();
    EXPECT_TRUE(finished());
    EXPECT_EQ(own().active_sprite().path(), "Test/Mina_Happy");
    EXPECT_EQ(own().color.a, 1.f);
    EXPECT_FALSE(child().game_object().active_self());
  }
}

TEST_F(ActorImage, ADimmedActorStaysDimThroughTheChange) {
  actor->Darken();
  // Darkening needs 18 frames to reach its grey, so by now the actor is fully dimmed. The child
  // must take over that tint, and the end of the fade may restore alpha but not brightness.
  frames(30);
  run();
  EXPECT_NEAR(child().color.r, 0.5f, 1e-5f);
  frames_to_finish();
  EXPECT_NEAR(own().color.r, 0.5f, 1e-5f);
}

}  // namespace
}  // namespace cadence::story
