// Backgrounds and static images: fades per tick, the slot's save records, one fade per slot, and pictures
// placed in and deleted from the static layers.
#include <gtest/gtest.h>

#include "staging_fixture.h"
#include "story/staging/backgrounds.h"

namespace cadence::story {
namespace {

// Fixture with a background and a foreground slot and the two layers for static images, each
// filling the 1280 by 720 canvas. Tests add nodes to the one conversation c, in the order they are
// to run, and then call start().
class Backgrounds : public testing::StagingFixture {
 protected:
  Backgrounds() {
    GameObject& canvas = ui->canvas->game_object();
    ui->background = &cadence::testing::make_box(canvas, "Background", {0, 0, 1280, 720}).add_component<Image>();
    ui->foreground = &cadence::testing::make_box(canvas, "Foreground", {0, 0, 1280, 720}).add_component<Image>();
    ui->background_static_image_parent = &cadence::testing::make_box(canvas, "BackImages", {0, 0, 1280, 720});
    ui->foreground_static_image_parent = &cadence::testing::make_box(canvas, "FrontImages", {0, 0, 1280, 720});
    c = &conversation("C");
  }
  template <class T>
  T& slot_node(const std::string& name, const std::string& picture) {
    auto& n = node<T>(*c, name);
    n.sprite = sprite(picture);
    return n;
  }
  // Runs one node that fades out and then in, following the channel it is given: r for the grey
  // fade, a for the transparent one. The final check takes the whole colour, so the channels not
  // followed must end at 1 too.
  template <class T>
  void fade_out_then_in(float Color::*channel) {
    bg().sprite = sprite("Street");
    T& n = this->template slot_node<T>("OutIn", "Cafe");
    n.fade_out = n.fade_in = true;
    start();
    frames(20);
    EXPECT_EQ(bg().sprite.path(), "Test/Street") << "still on the way down";
    EXPECT_LT(bg().color.*channel, 1.f);
    // Counts the 20 frames already run. The limit of 400 is shared by both loops, so a fade that
    // never switches or never ends fails the checks instead of looping on.
    int shown = 20;
    while (bg().sprite.path() != "Test/Cafe" && shown < 400) {
      frames(1);
      ++shown;
    }
    // The value is 0.01 and not 0 because the tick that switches the picture also takes the first
    // step up. That step is half the 0.02 of a single fade.
    EXPECT_NEAR(bg().color.*channel, 0.01f, 1e-5f) << "switched at the bottom";
    while (!finished() && shown < 400) {
      frames(1);
      ++shown;
    }
    EXPECT_TRUE(finished());
    EXPECT_EQ(bg().sprite.path(), "Test/Cafe");
    EXPECT_TRUE(nearly_equal(bg().color, Color{1, 1, 1, 1}));
  }
  Image& bg() { return *ui->background; }
};

TEST_F(Backgrounds, ASetWithoutFadeShowsThePictureAtFullBrightnessAndFinishesAtOnce) {
  // The slot starts dim, half transparent and hidden, so the node has to undo each of these
  // itself. A slot left that way by an earlier fade or disable node must not spoil the next
  // picture.
  bg().color = {0.2f, 0.2f, 0.2f, 0.5f};
  bg().game_object().set_active(false);
  slot_node<SetBackground>("Set", "Cafe");
  start();
  EXPECT_TRUE(finished());
  EXPECT_TRUE(bg().game_object().active_self());
  EXPECT_EQ(bg().sprite.path(), "Test/Cafe");
  EXPECT_EQ(bg().color, (Color{1, 1, 1, 1}));
  EXPECT_EQ(records(bg().game_object()), (std::vector<std::string>{"C/Set"}));
}

// A single fade moves 0.02 a tick and ticks every 0.02 s, which at 60 frames a second is every second frame.
TEST_F(Backgrounds, AFadeInBrightensAStepATickFromBlackAndSaysSoOnce) {
  slot_node<SetBackground>("Set", "Cafe").fade_in = true;
  start();
  // The first step is taken inside start(), before a frame passes. After 2 frames comes the
  // second, 0.04, and 40 more frames bring 20 ticks of 0.02, making 0.44.
  EXPECT_NEAR(bg().color.r, 0.02f, 1e-5f);
  EXPECT_EQ(bg().sprite.path(), "Test/Cafe");
  frames(2);
  EXPECT_NEAR(bg().color.r, 0.04f, 1e-5f);
  frames(40);
  EXPECT_NEAR(bg().color.r, 0.44f, 1e-4f);
  EXPECT_FALSE(finished());
  int n = 42;
  while (!finished() && n < 400) {
    frames(1);
    ++n;
  }
  // Tick 1 falls on frame 0 and tick 50 on frame 98, where the colour reaches 1. The check that
  // ends the fade comes one tick later, on frame 100.
  EXPECT_EQ(n, 100) << "50 ticks, then the check that finds white";
  EXPECT_EQ(engine.log().count("FADDE"), 1);
}

// Without fade_in the node's own picture is not shown. The slot goes black but stays opaque, and
// the 120 frames leave room beyond the 100 that 50 ticks take.
TEST_F(Backgrounds, AFadeOutAloneDimsTheOldPictureToBlackAndLeavesIt) {
  bg().sprite = sprite("Street");
  auto& out = slot_node<SetBackground>("Out", "Cafe");
  out.fade_out = true;
  start();
  frames(120);
  EXPECT_TRUE(finished());
  EXPECT_TRUE(nearly_equal(bg().color, Color{0, 0, 0, 1}));
  EXPECT_EQ(bg().sprite.path(), "Test/Street");
}

// Out then in: the old picture dims to the bottom, the new one is switched in there (and takes its first step up
// in the same tick) and comes up to the top; in grey and in alpha alike.
TEST_F(Backgrounds, AFadeOutThenInSwitchesThePictureAtTheBottomAndFinishesAtTheTop) {
  fade_out_then_in<SetBackground>(&Color::r);
}

TEST_F(Backgrounds, ATransparentFadeOutThenInDoesTheSameInAlpha) {
  fade_out_then_in<SetBackgroundTransparent>(&Color::a);
}

// Every slot node replaces the slot's records (two node types on one slot used to replay in creation order),
// and a faded transparent change is recorded too (a load used to bring back the picture from before it).
TEST_F(Backgrounds, EachSlotNodeLeavesOnlyItsOwnRecordOnTheSlot) {
  slot_node<SetBackground>("Set", "Cafe");
  auto& faded = slot_node<SetBackgroundTransparent>("Faded", "Street");
  faded.fade_in = true;
  // Without the wait both nodes run inside start(), so the record can be checked while the fade
  // has only begun: it is written when the node runs, not when the fade ends.
  faded.wait_for_all_fading = false;
  start();
  EXPECT_EQ(records(bg().game_object()), (std::vector<std::string>{"C/Faded"}));
  engine->destroy_immediate(*c->all_nodes.back());
}

TEST_F(Backgrounds, ATransparentFadeThatIsNotWaitedForRunsOnAfterTheNodeFinished) {
  auto& n = slot_node<SetBackgroundTransparent>("Faded", "Street");
  n.fade_in = true;
  n.wait_for_all_fading = false;
  // Uneven colours make a change to red, green or blue visible; the transparent fade may touch
  // alpha alone.
  bg().color = {0.3f, 0.4f, 0.5f, 1};
  start();
  EXPECT_TRUE(finished());
  EXPECT_NEAR(bg().color.a, 0.02f, 1e-5f);
  EXPECT_NEAR(bg().color.r, 0.3f, 1e-5f) << "only alpha changes";
  frames(100);
  EXPECT_EQ(bg().color.a, 1.f);
}

// Two fades on one slot used to change it tick by tick for ever, each from its own progress.
TEST_F(Backgrounds, ANewFadeOnASlotStopsTheOneRunningThere) {
  auto& out = slot_node<SetBackgroundTransparent>("Out", "Cafe");
  out.fade_out = true;
  // Not waiting lets the second node start while the first one's fade is still running, which is
  // the overlap this test needs. The second node does wait, so finished() follows its fade.
  out.wait_for_all_fading = false;
  auto& in = slot_node<SetBackgroundTransparent>("In", "Street");
  in.fade_in = true;
  start();
  frames(10);
  EXPECT_FALSE(finished());
  frames(100);
  EXPECT_TRUE(finished());
  EXPECT_EQ(bg().color.a, 1.f);
  // A fade-out still alive would pull alpha down again within these 60 frames.
  frames(60);
  EXPECT_EQ(bg().color.a, 1.f) << "nothing else fades the slot";
  EXPECT_EQ(bg().sprite.path(), "Test/Street");
}

TEST_F(Backgrounds, AWaitingFadeTakenOverFinishesItsNode) {
  slot_node<SetBackgroundTransparent>("First", "Cafe").fade_in = true;  // waits for its fade
  auto& other = engine->create_object("Other").add_component<SetBackground>();
  other.sprite = sprite("Street");
  // The other node is outside the conversation, so its finish must not advance a story. If
  // finished() turns true, it is because the waiting node was released.
  other.go_to_next_node = false;
  start();
  frames(5);
  ASSERT_FALSE(finished());
  other.Run_Node();  // an immediate set on the slot stops the fade and lets the waiting node go on
  // No frame passes between the run and this check, so the waiting node is released within the
  // call that takes over its slot.
  EXPECT_TRUE(finished());
  EXPECT_EQ(bg().sprite.path(), "Test/Street");
  frames(60);
  EXPECT_EQ(bg().color, (Color{1, 1, 1, 1}));
}

// A load rebuilds what a fade left, at once, so the story resumes on the finished picture.
TEST_F(Backgrounds, AReplayedFadeGivesItsEndAtOnce) {
  struct Case {
    bool transparent, in, out;
    Color end;
    const char* sprite;
  };
  // A fade that comes in ends white with the new picture. A fade-out alone ends at the bottom with
  // the old one: black and opaque for the plain node, white with alpha 0 for the transparent one.
  for (const Case& k : std::vector<Case>{{false, true, true, {1, 1, 1, 1}, "Test/Cafe"},
                                         {false, false, true, {0, 0, 0, 1}, "Test/Old"},
                                         {true, true, false, {1, 1, 1, 1}, "Test/Cafe"},
                                         {true, false, true, {1, 1, 1, 0}, "Test/Old"}}) {
    SCOPED_TRACE(::testing::Message() << k.transparent << k.in << k.out);
    // The cases share one slot, so picture and colour are put back before each. Otherwise the end
    // of one case could pass for the result of the next.
    bg().sprite = sprite("Old");
    bg().color = {1, 1, 1, 1};
    // The transparent node is itself a SetBackground, so one reference serves both kinds and the
    // steps below stay the same.
    SetBackground& n = k.transparent ? engine->create_object("T").add_component<SetBackgroundTransparent>()
                                     : engine->create_object("S").add_component<SetBackground>();
    n.sprite = sprite("Cafe");
    n.fade_in = k.in;
    n.fade_out = k.out;
    n.executed_from_load = true;
    n.Run_Node();
    EXPECT_EQ(bg().color, k.end);
    EXPECT_EQ(bg().sprite.path(), k.sprite);
    EXPECT_FALSE(n.executed_from_load) << "finished";
    // Five frames cover at least two ticks of a single fade, enough for a running one to move the
    // colour away from its end.
    frames(5);
    EXPECT_EQ(bg().color, k.end) << "no fade runs";
  }
}

// Hiding is recorded on the slot like a picture change, so a load can repeat it.
// ASetWithoutFadeShowsThePictureAtFullBrightnessAndFinishesAtOnce starts from a hidden slot and
// covers the way back.
TEST_F(Backgrounds, DisablingHidesTheSlotAndTheNextSetShowsItAgain) {
  node<DisableBackgroundNode>(*c, "Off");
  start();
  EXPECT_TRUE(finished());
  EXPECT_FALSE(bg().game_object().active_self());
  EXPECT_EQ(records(bg().game_object()), (std::vector<std::string>{"C/Off"}));
}

// Adds helpers for the static layers. A node from place() goes to the foreground and fades in
// unless the test says otherwise, and front() finds the result by the name of its sprite, giving
// null when there is none.
class StaticImages : public Backgrounds {
 protected:
  StaticImageNode& place(const std::string& name, const std::string& picture) {
    auto& n = node<StaticImageNode>(*c, name);
    n.image_to_place = sprite(picture);
    return n;
  }
  GameObject* front(const std::string& name) { return ui->foreground_static_image_parent->find_child(name); }
};

TEST_F(StaticImages, APlacedPictureIsNamedAfterItsSpriteSizedAndFadedIn) {
  auto& n = place("Place", "Photo");
  // Coordinates are fractions of the layer measured from its centre: 0.25 of 1280 is 320, and -0.1
  // of 720 is -72.
  n.image_coordinates = {0.25f, -0.1f};
  start();
  EXPECT_TRUE(finished());
  GameObject* photo = front("Photo");
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo->get_component<RectTransform>()->size(), (Vec2{300, 600}));
  Vec3 at = ui_local_position(*photo);
  EXPECT_NEAR(at.x, 320, 1e-3f);
  EXPECT_NEAR(at.y, -72, 1e-3f);
  EXPECT_EQ(records(*photo), (std::vector<std::string>{"C/Place"}));
  Image& image = *photo->get_component<Image>();
  // The node has finished although the picture is still almost transparent: placing does not wait
  // for the fade, which runs on by itself.
  EXPECT_LT(image.color.a, 0.1f);
  frames(70);
  EXPECT_EQ(image.color.a, 1.f);
}

TEST_F(StaticImages, FitWholeScreenCoversTheLayerWhateverTheCoordinates) {
  auto& n = place("Place", "Rain");
  n.size_option = Image_Size::fit_whole_screen;
  // Taken as an offset these would shift the picture by 512 and 288 units, so the exact rectangle
  // below shows that they are ignored for this size option.
  n.image_coordinates = {0.4f, 0.4f};
  n.fade_in_new_image = false;
  start();
  GameObject* rain = front("Rain");
  ASSERT_NE(rain, nullptr);
  EXPECT_EQ(rain->get_component<RectTransform>()->world_rect(), (Rect{0, 0, 1280, 720}));
}

// The same picture stands in both layers under one name, so a single delete must choose. The copy
// in the background keeps both its object and its record.
TEST_F(StaticImages, DeletingTakesTheForegroundOneFirstAndDropsItsRecord) {
  auto& front_one = place("Front", "Key");
  front_one.fade_in_new_image = false;
  auto& back_one = place("Back", "Key");
  back_one.place_in_foreground = false;
  back_one.fade_in_new_image = false;
  auto& del = node<StaticImageNode>(*c, "Delete");
  del.image_action = Image_Action::delete_image;
  del.image_to_delete = "Key";
  // Deleting a picture that is not there logs an error and finishes, so a wrong name does not stop
  // the story.
  auto& missing = node<StaticImageNode>(*c, "Missing");
  missing.image_action = Image_Action::delete_image;
  missing.image_to_delete = "Nothing";
  start();
  EXPECT_TRUE(finished());
  // Lets a frame pass so that the deletion has taken effect before the layer is searched.
  frames(1);
  EXPECT_EQ(front("Key"), nullptr);
  GameObject* back = ui->background_static_image_parent->find_child("Key");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(records(*back), (std::vector<std::string>{"C/Back"}));
  EXPECT_TRUE(engine.log().contains("Could not find Static Image Nothing", LogLevel::Error));
}

// The node is made without place(), which would set a picture. It must log, finish and leave no
// empty object in the layer.
TEST_F(StaticImages, APictureToPlaceMustBeSet) {
  node<StaticImageNode>(*c, "Empty");
  start();
  EXPECT_TRUE(finished());
  EXPECT_TRUE(engine.log().contains("image_to_place is empty in StaticImageNode. Make sure to fill that field in.",
                                    LogLevel::Error));
  EXPECT_EQ(ui->foreground_static_image_parent->child_count(), 0u);
}

}  // namespace
}  // namespace cadence::story
