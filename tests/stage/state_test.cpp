// The stage state's single instance and its pulses; the object pool's reuse order and its warnings.
#include <gtest/gtest.h>

#include "stage/pool/object_pooling.h"
#include "stage/state/judgement.h"
#include "test_engine.h"

using namespace cadence;
using namespace cadence::stage;
using cadence::testing::TestEngine;

TEST(StageState, SecondOneDestroysItsOwnObjectAndANewStageStartsFresh) {
  TestEngine e;
  auto& first = e->create_object("GameSystem").add_component<Judgement>();
  EXPECT_EQ(Judgement::instance.get(), &first);
  // Two fields start at values other than zero, so a reset that merely clears the state to zero
  // would be wrong.
  EXPECT_EQ(first.misscount, -1);
  EXPECT_EQ(first.resolution, 1);
  // A recognisable score: if the second component took over the instance, the check below would
  // read 0 instead.
  first.nowscore = 500;
  // A Ref turns null when its object is destroyed, where a plain reference would dangle. The
  // object is gone as soon as add_component returns, so the component it returns must not be used.
  Ref<GameObject> second = &e->create_object("Another");
  second->add_component<Judgement>();
  EXPECT_FALSE(second);
  EXPECT_EQ(Judgement::instance->nowscore, 500);

  // Destroying the holder has to free the instance; otherwise the next Judgement would count as a
  // second one and remove its own object.
  e->destroy_immediate(first.game_object());  // the stage scene goes
  auto& next = e->create_object("GameSystem").add_component<Judgement>();
  EXPECT_EQ(Judgement::instance.get(), &next);
  EXPECT_EQ(next.nowscore, 0);
  EXPECT_EQ(next.misscount, -1);
}

namespace {
// Sets a pulse in update and records what later readers see.
class PulseWriter : public Component {
 public:
  bool fire = false;
  void update() override {
    // The routine sets the flag as soon as it starts, not a frame later, so components that update
    // later in this frame already see it.
    if (fire) start_routine(pulse(&Judgement::thiscool));
    fire = false;
  }
};
class PulseReader : public Component {
 public:
  std::vector<bool> seen;
  // The order value puts this update after the writer's in each frame; run before it, the reader
  // would miss the pulse in the frame that sets it.
  static void reflect(Reflect<PulseReader>& r) { r.name("PulseReader").order(10); }
  void update() override { seen.push_back(Judgement::instance->thiscool); }
};
}  // namespace

TEST(StageState, PulseLastsTheRestOfItsFrame) {
  TestEngine e;
  auto& o = e->create_object("GameSystem");
  o.add_component<Judgement>();
  auto& writer = o.add_component<PulseWriter>();
  auto& reader = o.add_component<PulseReader>();
  e.run(1);
  writer.fire = true;
  e.run(2);
  // The first frame runs before fire is set, the second sees the pulse and the third finds it
  // cleared.
  EXPECT_EQ(reader.seen, (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(Judgement::instance->thiscool);
}

TEST(ObjectPool, ReusesTheLastReturnedAndWarnsAboutMissingTemplates) {
  TestEngine e(CADENCE_TEST_DATA_DIR);
  GameObject* a = ObjectPooling::Create("Cool");
  GameObject* b = ObjectPooling::Create("Cool", {1, 2, 3}, Quat{});
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(b->transform().position(), (Vec3{1, 2, 3}));
  EXPECT_TRUE(ObjectPooling::Destroy(a));
  EXPECT_TRUE(ObjectPooling::Destroy(b));
  EXPECT_FALSE(b->active_self());
  // Two returned objects are waiting, so no new one is needed. Once both are handed out again the
  // same call gives true.
  EXPECT_FALSE(ObjectPooling::I().checkNewCreate("Cool"));
  EXPECT_EQ(ObjectPooling::Create("Cool"), b);  // last returned, first reused
  EXPECT_EQ(ObjectPooling::Create("Cool"), a);
  EXPECT_TRUE(ObjectPooling::I().checkNewCreate("Cool"));

  // Returning twice does not hand one object to two users.
  ObjectPooling::Destroy(a);
  // Here a is already back in the pool while b is still out. If a were stored twice, the next two
  // calls would both hand it out.
  ObjectPooling::DestroyAll();
  GameObject* x = ObjectPooling::Create("Cool");
  GameObject* y = ObjectPooling::Create("Cool");
  EXPECT_NE(x, y);

  auto& parent = e->create_object("CharacterInfo");
  // The parent is moved off the origin to show that Create takes a world position: x stays 12 and
  // does not become 22.
  parent.transform().set_position({10, 0, 0});
  GameObject* p = ObjectPooling::Create("Cool", {12, 1, 0}, Quat{}, parent.transform());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->parent(), &parent);
  EXPECT_EQ(p->transform().position(), (Vec3{12, 1, 0}));

  EXPECT_EQ(ObjectPooling::Create("Nope"), nullptr);
  EXPECT_TRUE(e.log().contains("None PoolingObject - Checking To Folder And Object \nResources/PoolingObjects/Nope"));
  EXPECT_FALSE(ObjectPooling::Destroy(nullptr));
  EXPECT_TRUE(e.log().contains("Destroy : null"));
  // An object the pool did not make is refused with a message of its own, different from the one
  // for null.
  EXPECT_FALSE(ObjectPooling::Destroy(&parent));
  EXPECT_TRUE(e.log().contains("Destroy Type : null"));
}
