// Waiting on a condition while frames are stepped: it stops as soon as the condition holds, at the real-time limit,
// or when the game quits.
#include <gtest/gtest.h>

#include "engine/pump.h"
#include "test_engine.h"

using namespace cadence;
using cadence::testing::TestEngine;

namespace {
// Asks the game to quit on its third update.
class Quitter : public Component {
 public:
  int updates = 0;
  void update() override {
    if (++updates == 3) engine().app().quit();
  }
};
}  // namespace

TEST(PumpUntil, StepsFramesUntilTheConditionHoldsTheLimitPassesOrTheGameQuits) {
  struct Case {
    const char* name;
    int true_after_frames;  // -1: never
    double seconds;
    bool quitter;
    bool held;
    int frames;
  };
  const Case cases[] = {
      {"holds after some frames", 5, 30, false, true, 5},
      {"holds already", 0, 30, false, true, 0},
      {"a limit of nothing only looks", -1, 0, false, false, 0},
      {"the game quits first", -1, 30, true, false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine e;
    if (c.quitter) e->create_object("Quitter").add_component<Quitter>();
    const int64_t start = e->time().frame_count();
    auto frames = [&] { return static_cast<int>(e->time().frame_count() - start); };
    bool held = pump_until(*e, [&] { return c.true_after_frames >= 0 && frames() >= c.true_after_frames; }, c.seconds);
    EXPECT_EQ(held, c.held);
    EXPECT_EQ(frames(), c.frames);
  }
}
