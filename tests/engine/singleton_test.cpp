// The singleton forms: found or created on first use, claimed on wake (a second one destroyed at once, at the end
// of the frame, or left alive), and released when the registered one goes.
#include <gtest/gtest.h>

#include "engine/singleton.h"
#include "test_engine.h"

using namespace cadence;
using cadence::testing::TestEngine;

namespace {

class Keeper : public Component {
 public:
  static inline Singleton<Keeper> instance;
  void on_destroy() override { instance.release(*this); }
};

// Claims on wake with the given treatment of a second instance.
template <SecondInstance Mode>
class Claimer : public Component {
 public:
  static inline Singleton<Claimer> instance;
  static inline Ref<Claimer> last_woken;  // add_component's answer is gone when the claim destroyed it at once
  bool registered = false;
  void awake() override {
    last_woken = this;
    registered = instance.claim(*this, Mode);
  }
  void on_destroy() override { instance.release(*this); }
};

}  // namespace

TEST(Singleton, FindOrCreateUsesTheRegisteredOneThenOneInTheScenesThenMakesOne) {
  TestEngine e;
  EXPECT_EQ(Keeper::instance.get(), nullptr);
  EXPECT_THROW(*Keeper::instance, MissingReference);

  // One already in a scene is found and registered, without a new object.
  GameObject& placed = e->create_object("Placed");
  Keeper& in_scene = placed.add_component<Keeper>();
  EXPECT_EQ(&Keeper::instance.find_or_create("Keeper"), &in_scene);
  EXPECT_EQ(Keeper::instance.get(), &in_scene);
  EXPECT_EQ(e->find("Keeper"), nullptr);

  // Once it is gone, the next use makes one on an object of the given name, and keeps answering with it.
  e->destroy_immediate(placed);
  EXPECT_EQ(Keeper::instance.get(), nullptr);
  Keeper& made = Keeper::instance.find_or_create("Keeper");
  EXPECT_EQ(made.game_object().name, "Keeper");
  EXPECT_EQ(e->find("Keeper"), &made.game_object());
  EXPECT_EQ(&Keeper::instance.find_or_create("Keeper"), &made);
  EXPECT_EQ(&*Keeper::instance, &made);
  e->destroy_immediate(made.game_object());
}

namespace {
struct Observed {
  bool second_registered;
  bool second_alive_after_wake;
  bool second_alive_after_frame;
  bool registered_after_first_goes;  // whether anything is registered once the first one is destroyed
};

template <SecondInstance Mode>
Observed observe_claim(TestEngine& e) {
  using C = Claimer<Mode>;
  C& first = e->create_object("First").template add_component<C>();
  EXPECT_TRUE(first.registered);
  e->create_object("Second").template add_component<C>();
  Ref<C> second = C::last_woken;
  Observed seen{};
  seen.second_registered = second && second->registered;
  seen.second_alive_after_wake = static_cast<bool>(second);
  e.run(1);
  seen.second_alive_after_frame = static_cast<bool>(second);
  EXPECT_EQ(C::instance.get(), &first);  // the first stays registered whatever became of the second
  e->destroy_immediate(first.game_object());
  seen.registered_after_first_goes = static_cast<bool>(C::instance);
  if (second) e->destroy_immediate(second->game_object());
  return seen;
}
}  // namespace

TEST(Singleton, TheFirstToWakeIsRegisteredAndASecondIsTreatedAsAsked) {
  using Second = SecondInstance;
  struct Case {
    const char* name;
    Observed (*run)(TestEngine&);
    Observed expected;
  };
  const Case cases[] = {
      {"destroyed now", observe_claim<Second::DestroyNow>, {false, false, false, false}},
      {"destroyed at the end of the frame", observe_claim<Second::DestroyAtEndOfFrame>, {false, true, false, false}},
      {"kept unregistered", observe_claim<Second::KeepUnregistered>, {false, true, true, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine e;
    Observed seen = c.run(e);
    EXPECT_EQ(seen.second_registered, c.expected.second_registered);
    EXPECT_EQ(seen.second_alive_after_wake, c.expected.second_alive_after_wake);
    EXPECT_EQ(seen.second_alive_after_frame, c.expected.second_alive_after_frame);
    EXPECT_EQ(seen.registered_after_first_goes, c.expected.registered_after_first_goes);
  }
}
