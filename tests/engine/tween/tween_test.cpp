// Tweens on the engine clock: punches come home, fades complete once, kills and restarts, delays and real time,
// and tweens whose objects are gone stop quietly.
#include <gtest/gtest.h>

#include "engine/tween/tweens.h"
#include "engine/ui/ui.h"
#include "test_engine.h"

using namespace cadence;
using cadence::testing::TestEngine;

namespace {

void expect_near(Vec3 got, Vec3 want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST(Tweens, APunchSwingsOutAndEndsExactlyAtTheScaleItStartedFrom) {
  struct Case {
    Vec3 start, punch;
    float duration;
    int vibrato;
    float elasticity;
  };
  const Case cases[] = {
      {{1, 1, 1}, {1, 1, 1}, 0.1f, 10, 1},  // the combo counter's punch
      {{2, 2, 1}, {0.5f, 0.5f, 0}, 0.5f, 10, 0.5f},
      {{1, 1, 1}, {0, -0.3f, 0}, 1, 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "duration " << c.duration << " vibrato " << c.vibrato);
    TestEngine e;
    auto& o = e->create_object("Combo");
    o.transform().set_local_scale(c.start);
    e->tweens().punch_scale(o, c.punch, c.duration, c.vibrato, c.elasticity);
    float furthest = 0;
    for (int frame = 0; frame < 200 && e->tweens().active_count() > 0; ++frame) {
      e.run(1, 1.0 / 120);
      furthest = std::max(furthest, length(o.transform().local_scale() - c.start));
    }
    EXPECT_EQ(e->tweens().active_count(), 0u);
    EXPECT_EQ(o.transform().local_scale(), c.start);
    // The first swing reaches the full punch (sampled near its peak at 120 frames a second).
    EXPECT_NEAR(furthest, length(c.punch), 0.05f * length(c.punch));
  }
}

TEST(Tweens, ThePunchPeaksAtTheEndOfItsFirstSwing) {
  TestEngine e;
  auto& o = e->create_object("Combo");
  // 10 swings a second over 0.1 s makes the minimum two swings: out over the first third, home over the rest.
  e->tweens().punch_scale(o, {1, 1, 1}, 0.1f, 10, 1).set_ease(Ease::Linear);
  e.run(1, 0.1 / 6);
  expect_near(o.transform().local_scale(), {1.5f, 1.5f, 1.5f}, 1e-3f);
  e.run(1, 0.1 / 6);
  expect_near(o.transform().local_scale(), {2, 2, 2}, 1e-3f);
  e.run(2, 0.1 / 6);
  expect_near(o.transform().local_scale(), {1.5f, 1.5f, 1.5f}, 1e-3f);
}

TEST(Tweens, AFadeCompletesOnceAtItsEndValue) {
  TestEngine e;
  auto& panel = e->create_object("Panel");
  auto& group = panel.add_component<CanvasGroup>();
  auto& image = e->create_object("Picture").add_component<Image>();
  int group_done = 0, image_done = 0, zero_done = 0;
  e->tweens().fade(group, 0, 0.5f).on_complete([&] { ++group_done; });
  e->tweens().fade(image, 0.25f, 0.3f).on_complete([&] { ++image_done; });
  // A fade of no duration completes at the next tween step.
  auto& other = e->create_object("Other").add_component<CanvasGroup>();
  e->tweens().fade(other, 0, 0).on_complete([&] { ++zero_done; });
  e.run(1);
  EXPECT_EQ(zero_done, 1);
  EXPECT_EQ(other.alpha(), 0);
  EXPECT_GT(group.alpha(), 0);
  e.run_seconds(2);
  EXPECT_EQ(group_done, 1);
  EXPECT_EQ(image_done, 1);
  EXPECT_EQ(zero_done, 1);
  EXPECT_EQ(group.alpha(), 0);
  EXPECT_FLOAT_EQ(image.color.a, 0.25f);
}

TEST(Tweens, KillingWithOrWithoutCompletion) {
  TestEngine e;
  auto& o = e->create_object("Panel");
  auto& group = o.add_component<CanvasGroup>();
  int done = 0;
  Tween plain = e->tweens().fade(group, 0, 1).on_complete([&] { ++done; });
  e.run(10);
  float stopped_at = group.alpha();
  plain.kill();
  EXPECT_FALSE(plain.active());
  e.run(100);
  EXPECT_EQ(group.alpha(), stopped_at);
  EXPECT_EQ(done, 0);

  Tween completed = e->tweens().fade(group, 0, 1).on_complete([&] { ++done; });
  completed.kill(true);
  completed.kill(true);
  EXPECT_EQ(group.alpha(), 0);
  EXPECT_EQ(done, 1);
}

TEST(Tweens, ACompletionCallbackMayKillAndStartTweensMidStep) {
  TestEngine e;
  auto& a = e->create_object("A");
  auto& b = e->create_object("B");
  auto& c = e->create_object("C");
  auto& d = e->create_object("D");
  // A finishes at once; its callback kills B and starts D, as a fade that hands over to the next one does.
  e->tweens().scale_to(a, 2, 0).on_complete([&] {
    e->tweens().kill(b);
    e->tweens().scale_to(d, 2, 1);
  });
  e->tweens().scale_to(b, 2, 1);
  e->tweens().scale_to(c, 2, 1);
  e.run(1);
  EXPECT_EQ(a.transform().local_scale(), (Vec3{2, 2, 2}));
  EXPECT_EQ(b.transform().local_scale(), Vec3::one());
  EXPECT_GT(c.transform().local_scale().x, 1);  // still stepped in the same pass
  EXPECT_EQ(d.transform().local_scale(), Vec3::one());  // starts with the next step
  e.run(1);
  EXPECT_GT(d.transform().local_scale().x, 1);
  EXPECT_EQ(e->tweens().active_count(), 2u);
}

TEST(Tweens, KillAllStopsEveryTween) {
  TestEngine e;
  auto& a = e->create_object("A");
  auto& b = e->create_object("B");
  auto& group = b.add_component<CanvasGroup>();
  int done = 0;
  e->tweens().scale_to(a, 3, 1).on_complete([&] { ++done; });
  e->tweens().punch_scale(b, {1, 1, 1}, 1, 10, 1).on_complete([&] { ++done; });
  e->tweens().fade(group, 0, 1).on_complete([&] { ++done; });
  e->tweens().scale_axis_to(b, Axis::Y, 0, 1).set_delay(5);
  e.run(6);
  Vec3 a_scale = a.transform().local_scale(), b_scale = b.transform().local_scale();
  float alpha = group.alpha();
  EXPECT_EQ(e->tweens().kill_all(), 4);
  EXPECT_EQ(e->tweens().active_count(), 0u);
  e.run_seconds(10);
  EXPECT_EQ(a.transform().local_scale(), a_scale);
  EXPECT_EQ(b.transform().local_scale(), b_scale);
  EXPECT_EQ(group.alpha(), alpha);
  EXPECT_EQ(done, 0);
}

TEST(Tweens, KillAndRestartByObjectTouchOnlyThatObjectsTweens) {
  TestEngine e;
  auto& a = e->create_object("A");
  auto& b = e->create_object("B");
  auto& group = a.add_component<CanvasGroup>();
  e->tweens().scale_to(a, 3, 1).set_ease(Ease::Linear);
  e->tweens().fade(group, 0, 1).set_ease(Ease::Linear);
  e->tweens().scale_to(b, 3, 1).set_ease(Ease::Linear);
  e.run(30);  // half way
  EXPECT_NEAR(a.transform().local_scale().x, 2, 1e-3f);
  EXPECT_EQ(e->tweens().restart(a), 2);
  EXPECT_EQ(a.transform().local_scale(), Vec3::one());
  EXPECT_EQ(group.alpha(), 1);
  e.run(30);
  EXPECT_NEAR(a.transform().local_scale().x, 2, 1e-3f);
  EXPECT_NEAR(b.transform().local_scale().x, 3, 1e-3f);
  EXPECT_EQ(e->tweens().kill(a), 2);
  EXPECT_EQ(e->tweens().active_count(a), 0u);
}

TEST(Tweens, TweensStopQuietlyWhenTheirObjectOrLinkIsGone) {
  TestEngine e;
  auto& doomed = e->create_object("Doomed");
  auto& group = e->create_object("Panel").add_component<CanvasGroup>();
  auto& owner = e->create_object("Owner");
  int done = 0;
  e->tweens().scale_to(doomed, 2, 1).on_complete([&] { ++done; });
  Tween fade = e->tweens().fade(group, 0, 1).on_complete([&] { ++done; });
  Tween linked = e->tweens().scale_to(owner, 2, 1).set_link(group).on_complete([&] { ++done; });
  e.run(5);
  e->destroy(&doomed);
  e->destroy_immediate(group);
  e.run_seconds(2);
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(fade.active());
  EXPECT_FALSE(linked.active());
  EXPECT_EQ(e->tweens().active_count(), 0u);
  EXPECT_EQ(e.log().count(LogLevel::Error), 0);
}

TEST(Tweens, TheStartingValueIsReadWhenTheDelayEnds) {
  TestEngine e;
  auto& o = e->create_object("Pop-up");
  e->tweens().scale_to(o, 2, 1).set_delay(1).set_ease(Ease::Linear);
  o.transform().set_local_scale({0, 0, 0});  // the pop-up hides itself after asking for the tween
  e.run(59);
  EXPECT_EQ(o.transform().local_scale(), (Vec3{0, 0, 0}));
  e.run(31);  // half way from 0, not from the scale it had when asked
  EXPECT_NEAR(o.transform().local_scale().x, 1, 1e-3f);
}

TEST(Tweens, OneAxisLeavesTheOthersAndRealTimeTweensPlayThroughAPause) {
  TestEngine e;
  auto& bar = e->create_object("Bar");
  bar.transform().set_local_scale({1, 0, 1});
  auto& menu = e->create_object("Menu");
  e->tweens().scale_axis_to(bar, Axis::Y, 1, 0.5f);
  e->tweens().scale_to(menu, 2, 0.5f).set_unscaled();
  e->time().set_time_scale(0);
  e.run(60);
  EXPECT_EQ(bar.transform().local_scale(), (Vec3{1, 0, 1}));
  EXPECT_EQ(menu.transform().local_scale(), (Vec3{2, 2, 2}));
  e->time().set_time_scale(1);
  bar.transform().set_local_scale({3, 0, 3});
  e.run(60);
  EXPECT_EQ(bar.transform().local_scale(), (Vec3{3, 1, 3}));
}

// Punches its own scale the frame its count changes, and shows itself at scale 1 after asking, as the combo
// counter does: the punch must start from 1, read after the frame's updates.
class ComboCounter : public Component {
 public:
  int count = 0, seen = 0;
  void update() override {
    if (count != seen) {
      seen = count;
      engine().tweens().punch_scale(game_object(), {1, 1, 1}, 0.1f, 10, 1);
    }
    transform().set_local_scale(count > 9 ? Vec3::one() : Vec3{});
  }
};

TEST(Tweens, APunchAskedForInUpdateStartsFromTheScaleSetLaterInThatUpdate) {
  TestEngine e;
  auto& counter = e->create_object("Combo").add_component<ComboCounter>();
  e.run(1);
  counter.count = 10;
  e.run(1);
  EXPECT_GT(counter.transform().local_scale().x, 1);
  e.run(10);
  EXPECT_EQ(counter.transform().local_scale(), Vec3::one());
}

}  // namespace
