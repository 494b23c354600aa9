// The tutorial's own pieces: indicators per press and per pointer button, the closing control per story, one
// lesson holder per scene.
#include <gtest/gtest.h>

#include "player/chara_mgr.h"
#include "talk/tutorial.h"
#include "talk/types.h"
#include "test_engine.h"

using namespace cadence;
using namespace cadence::talk;
using cadence::player::CharaMgr;

namespace {

// Wires a Tutora to two engine-made objects and keeps plain pointers to them, so declare it after
// the engine and never use it once that engine is gone.
struct Indicators {
  explicit Indicators(cadence::testing::TestEngine& e) {
    attack = &e->create_object("Attack");
    dodge = &e->create_object("Dodge");
    auto& t = e->create_object("Tutorial").add_component<Tutora>();
    t.Cooll = attack;
    t.Dooll = dodge;
    t.awake();  // the indicators were given after the component woke
  }
  GameObject* attack;
  GameObject* dodge;
};

TEST(Tutora, EachInputFlashesItsIndicator) {
  struct Case {
    const char* what;
    std::function<void(Input&)> press;
    bool attack, dodge;
  };
  // Touch passes no button and must light dodge, while the secondary button lights attack. X and
  // the middle button are the negative cases, and the last row shows that one frame can light
  // both.
  const Case cases[] = {
      {"C", [](Input& in) { in.press(Key::C); }, true, false},
      {"Z", [](Input& in) { in.press(Key::Z); }, false, true},
      {"X", [](Input& in) { in.press(Key::X); }, false, false},
      {"touch", [](Input& in) { in.pointer_press({10, 10}); }, false, true},
      {"right button", [](Input& in) { in.pointer_press({10, 10}, PointerButton::Secondary); }, true, false},
      {"middle button", [](Input& in) { in.pointer_press({10, 10}, PointerButton::Middle); }, false, false},
      {"C and touch", [](Input& in) { in.press(Key::C), in.pointer_press({1, 1}); }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cadence::testing::TestEngine e;
    Indicators i(e);
    // A frame without input proves both indicators start hidden, so whatever shows later comes
    // from the press.
    e.run(1);
    EXPECT_FALSE(i.attack->active_self());
    EXPECT_FALSE(i.dodge->active_self());
    c.press(e->input());
    e.run(1);
    EXPECT_EQ(i.attack->active_self(), c.attack);
    EXPECT_EQ(i.dodge->active_self(), c.dodge);
    // Nothing here releases the key or pointer, so the flash has to end by itself within the half
    // second.
    e.run_seconds(0.5);
    EXPECT_FALSE(i.attack->active_self());
    EXPECT_FALSE(i.dodge->active_self());
  }
}

TEST(Tutora, ASecondPressDoesNotLengthenTheFirstFlashAndAPauseDoesNotStopIt) {
  cadence::testing::TestEngine e;
  Indicators i(e);
  // With the time scale at zero, a flash timed on scaled time would never end.
  e->time().set_time_scale(0);
  e->input().press(Key::C);
  // Releasing before the frame runs makes the later C a new press instead of a held key.
  e->input().release(Key::C);
  e.run(1);
  e.run_seconds(0.25);
  e->input().press(Key::C);
  e.run(1);
  EXPECT_TRUE(i.attack->active_self());
  // A flash longer than a quarter second, if restarted by the second press, would still be lit
  // here.
  e.run_seconds(0.25);  // half a second after the first press
  EXPECT_FALSE(i.attack->active_self());
}

TEST(TutorialClose, HidesTheControlForTheFirstRunStoriesOnly) {
  // 100 and 104 bracket the hidden run 101 to 103, and 200 and 204 do the same for the next.
  // Spelling out the first pair gives the bare braces their type.
  for (const auto& [story, hidden] : {std::pair{5, false}, {100, false}, {101, true}, {102, true}, {103, true},
                                     {104, false}, {200, false}, {201, true}, {203, true}, {204, false}}) {
    SCOPED_TRACE(story);
    cadence::testing::TestEngine e;
    // The story is set before the holder wakes, so it is already in place when TutorialClose
    // decides.
    e->create_object("CharaMgr").add_component<CharaMgr>().ChooseStory = story;
    GameObject& control = e->create_object("Close");
    GameObject& holder = e->create_object("Holder");
    holder.set_active(false);
    holder.add_component<TutorialClose>().Close = &control;
    holder.set_active(true);  // wakes now, with its field set
    EXPECT_EQ(control.active_self(), !hidden);
  }
}

TEST(TutorialHelper, ASecondHolderRemovesItselfAndTheFirstStays) {
  cadence::testing::TestEngine e;
  GameObject& first = e->create_object("First");
  // The flag marks the first holder, so the last check can tell its state survived the second
  // one's arrival.
  first.add_component<TutorialHelper>().greenopen = true;
  GameObject& second = e->create_object("Second");
  second.add_component<TutorialHelper>();
  // The Ref tests false once its object is destroyed, which the plain reference could not report.
  Ref<GameObject> second_ref = &second;
  e.run(1);
  EXPECT_FALSE(second_ref);
  ASSERT_TRUE(TutorialHelper::instance);
  EXPECT_EQ(&TutorialHelper::instance->game_object(), &first);
  EXPECT_TRUE(TutorialHelper::instance->greenopen);
}

}  // namespace
