// The frame order, pulses, start-before-update, activation and destruction.
#include <gtest/gtest.h>

#include "test_engine.h"

using namespace cadence;
using cadence::testing::TestEngine;

namespace {

std::vector<std::string> g_trace;

// Writes every callback it receives into the trace, tagged with its own label.
class Tracer : public Component {
 public:
  std::string label = "t";
  void awake() override { g_trace.push_back(label + ".awake"); }
  void on_enable() override { g_trace.push_back(label + ".on_enable"); }
  void start() override { g_trace.push_back(label + ".start"); }
  void fixed_update() override { g_trace.push_back(label + ".fixed_update"); }
  void update() override { g_trace.push_back(label + ".update"); }
  void late_update() override { g_trace.push_back(label + ".late_update"); }
  void on_disable() override { g_trace.push_back(label + ".on_disable"); }
  void on_destroy() override { g_trace.push_back(label + ".on_destroy"); }
};

// Starts one routine of each wait kind and a delayed call when it starts.
class Waiter : public Component {
 public:
  static void reflect(Reflect<Waiter>& r) { r.name("Waiter").operation("Ping", &Waiter::Ping); }
  void Ping() { g_trace.push_back("invoke.Ping"); }
  void start() override {
    start_routine(wait_kind(next_frame(), "routine.next_frame"));
    start_routine(wait_kind(end_of_frame(), "routine.end_of_frame"));
    start_routine(wait_kind(next_physics_step(), "routine.physics_step"));
    invoke("Ping", 0);
  }
  Routine wait_kind(WaitAwaiter w, std::string what) {
    co_await std::move(w);
    g_trace.push_back(what);
  }
};

std::vector<std::string> without_lifecycle(const std::vector<std::string>& t) {
  std::vector<std::string> out;
  for (const auto& s : t)
    if (!s.ends_with(".awake") && !s.ends_with(".on_enable") && !s.ends_with(".start")) out.push_back(s);
  return out;
}

}  // namespace

TEST(Frame, CallbacksAndResumePointsRunInTheDocumentedOrder) {
  TestEngine e;
  e->time().set_fixed_delta(0.02f);
  auto& o = e->create_object("o");
  o.add_component<Tracer>();
  o.add_component<Waiter>();
  e->hooks.simulate = [](float) { g_trace.push_back("simulate"); };
  e->hooks.animate = [](float) { g_trace.push_back("animate"); };
  e->hooks.tween = [](float) { g_trace.push_back("tween"); };
  e->hooks.render = [] { g_trace.push_back("render"); };
  g_trace.clear();
  // Frame 1: the starts run before the physics step, so the physics-step and end-of-frame waits end in it;
  // the next-frame wait and the delayed call wait for frame 2.
  e.run(1, 0.02);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"t.start", "t.fixed_update", "simulate", "routine.physics_step",
                                               "t.update", "animate", "t.late_update", "tween", "render",
                                               "routine.end_of_frame"}));
  g_trace.clear();
  e.run(1, 0.02);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"t.fixed_update", "simulate", "t.update", "invoke.Ping",
                                               "routine.next_frame", "animate", "t.late_update", "tween",
                                               "render"}));
}

TEST(Frame, PhysicsStepsFollowScaledTime) {
  TestEngine e;
  auto& t = e->create_object("o").add_component<Tracer>();
  (void)t;
  g_trace.clear();
  e.run(1, 0.05);  // 0.05 s at 0.02 s per step: two steps, 0.01 s owed
  e.run(1, 0.01);  // the debt makes a third
  e->time().set_time_scale(0);
  e.run(10, 0.05);  // a paused game does not step physics
  auto steps = std::count(g_trace.begin(), g_trace.end(), "t.fixed_update");
  EXPECT_EQ(steps, 3);
}

namespace {
// Sets a pulse during its update and clears it at the end of the frame, as the stage's judging does.
struct Board {
  bool pulse = false;
};
Board g_board;

class PulseWriter : public Component {
 public:
  static void reflect(Reflect<PulseWriter>& r) { r.name("PulseWriter").order(0); }
  bool fire = false;
  void update() override {
    if (fire) {
      fire = false;
      start_routine(pulse());
    }
  }
  Routine pulse() {
    g_board.pulse = true;
    co_await end_of_frame();
    g_board.pulse = false;
  }
};

class PulseReader : public Component {
 public:
  std::vector<int64_t> seen_update, seen_late;
  void update() override {
    if (g_board.pulse) seen_update.push_back(engine().time().frame_count());
  }
  void late_update() override {
    if (g_board.pulse) seen_late.push_back(engine().time().frame_count());
  }
};
class EarlyReader : public PulseReader {
 public:
  static void reflect(Reflect<EarlyReader>& r) { r.name("EarlyReader").order(-10); }
};
class LateReader : public PulseReader {
 public:
  static void reflect(Reflect<LateReader>& r) { r.name("LateReader").order(10); }
};
}  // namespace

TEST(Frame, PulseIsSeenByLaterReadersOfItsFrameOnlyAndClearedAtTheEnd) {
  TestEngine e;
  auto& o = e->create_object("board");
  auto& early = o.add_component<EarlyReader>();
  auto& writer = o.add_component<PulseWriter>();
  auto& late = o.add_component<LateReader>();
  e.run(2);
  writer.fire = true;
  e.run(3);  // fired in frame 3
  EXPECT_FALSE(g_board.pulse);
  // The reader ordered after the writer sees the pulse in its update; both see it in late_update;
  // the reader ordered before the writer has missed it in update, and nobody sees it in frame 4.
  EXPECT_EQ(late.seen_update, (std::vector<int64_t>{3}));
  EXPECT_EQ(early.seen_update, (std::vector<int64_t>{}));
  EXPECT_EQ(early.seen_late, (std::vector<int64_t>{3}));
  EXPECT_EQ(late.seen_late, (std::vector<int64_t>{3}));
}

namespace {
// Labelled before it wakes, so its awake() is told apart.
class SpawnedTracer : public Tracer {
 public:
  SpawnedTracer() { label = "s"; }
};
class Spawner : public Component {
 public:
  int when = 0;  // 1: in fixed_update, 2: in update, 3: in late_update
  bool done = false;
  void spawn(int at) {
    if (done || when != at) return;
    done = true;
    auto& child = engine().create_object("spawned");
    child.add_component<SpawnedTracer>();
  }
  void fixed_update() override { spawn(1); }
  void update() override { spawn(2); }
  void late_update() override { spawn(3); }
};
}  // namespace

TEST(Frame, StartRunsOnceBeforeTheFirstUpdateAlsoForObjectsMadeMidFrame) {
  for (int when : {1, 2, 3}) {
    SCOPED_TRACE("spawned in pass " + std::to_string(when));
    TestEngine e;
    e->create_object("spawner").add_component<Spawner>().when = when;
    g_trace.clear();
    e.run(4, 0.02);
    std::vector<std::string> s;
    for (const auto& x : g_trace)
      if (x.starts_with("s.")) s.push_back(x);
    ASSERT_GE(s.size(), 4u);
    EXPECT_EQ(s[0], "s.awake");
    EXPECT_EQ(s[1], "s.on_enable");
    EXPECT_EQ(s[2], "s.start");
    EXPECT_EQ(std::count(s.begin(), s.end(), "s.start"), 1);
    EXPECT_EQ(std::count(s.begin(), s.end(), "s.awake"), 1);
  }
}

TEST(Frame, DisabledComponentStartsWhenFirstEnabledAndInactiveObjectsSleep) {
  TestEngine e;
  e->time().set_fixed_delta(1.0f);  // no physics steps in these few frames
  auto& o = e->create_object("o");
  o.set_active(false);
  auto& t = o.add_component<Tracer>();
  g_trace.clear();
  e.run(2);
  EXPECT_TRUE(g_trace.empty());  // nothing wakes on an inactive object
  t.set_enabled(false);
  o.set_active(true);
  e.run(2);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"t.awake"}));  // awake even when disabled; no start yet
  g_trace.clear();
  t.set_enabled(true);
  e.run(1);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"t.on_enable", "t.start", "t.update", "t.late_update"}));
  g_trace.clear();
  o.set_active(false);
  o.set_active(true);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"t.on_disable", "t.on_enable"}));
}

TEST(Frame, DeactivatingAParentReachesTheWholeTreeOnce) {
  TestEngine e;
  auto& root = e->create_object("root");
  auto& kid = e->create_object("kid", &root);
  auto& grandkid = e->create_object("grandkid", &kid);
  root.add_component<Tracer>().label = "r";
  kid.add_component<Tracer>().label = "k";
  grandkid.set_active(false);
  grandkid.add_component<Tracer>().label = "g";
  g_trace.clear();
  root.set_active(false);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"r.on_disable", "k.on_disable"}));
  EXPECT_FALSE(kid.active_in_hierarchy());
  EXPECT_TRUE(kid.active_self());
  g_trace.clear();
  grandkid.set_active(true);  // still under an inactive root
  EXPECT_TRUE(g_trace.empty());
  root.set_active(true);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"r.on_enable", "k.on_enable", "g.awake", "g.on_enable"}));
}

TEST(Frame, DestroyWaitsForTheEndOfTheFrameAndImmediateDoesNot) {
  TestEngine e;
  e->time().set_fixed_delta(1.0f);  // no physics steps in these few frames
  auto& a = e->create_object("a");
  auto& ta = a.add_component<Tracer>();
  ta.label = "a";
  auto& b = e->create_object("b");
  b.add_component<Tracer>().label = "b";
  auto& child = e->create_object("child", &b);
  Ref<GameObject> ra = &a, rb = &b, rchild = &child;
  Ref<Tracer> rta = &ta;
  e.run(1);
  e->destroy(&a);
  EXPECT_TRUE(ra);  // still there until the frame ends
  g_trace.clear();
  e.run(1);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rta);
  EXPECT_TRUE(rta == nullptr);
  EXPECT_THROW((void)rta->label, MissingReference);
  // The destroyed object had its last update in that frame, then on_disable and on_destroy.
  EXPECT_EQ(without_lifecycle(g_trace), (std::vector<std::string>{"a.update", "b.update", "a.late_update",
                                                                  "b.late_update", "a.on_disable", "a.on_destroy"}));
  g_trace.clear();
  e->destroy_immediate(b);
  EXPECT_FALSE(rb);
  EXPECT_FALSE(rchild);  // children go with their parent
  EXPECT_EQ(g_trace, (std::vector<std::string>{"b.on_disable", "b.on_destroy"}));
  e.run(2);
  EXPECT_EQ(g_trace.size(), 2u);
}

TEST(Frame, DestroyingAComponentLeavesItsObject) {
  TestEngine e;
  auto& o = e->create_object("o");
  auto& t = o.add_component<Tracer>();
  Ref<Tracer> rt = &t;
  e->destroy(&t, 0.5f);
  e.run_seconds(0.4);
  EXPECT_TRUE(rt);
  e.run_seconds(0.2);
  EXPECT_FALSE(rt);
  EXPECT_EQ(o.get_component<Tracer>(), nullptr);
  EXPECT_TRUE(o.active_in_hierarchy());
}

namespace {
class Boom : public Component {
 public:
  int updates = 0;
  void update() override {
    ++updates;
    throw std::runtime_error("kaboom");
  }
};
class Counter : public Component {
 public:
  int updates = 0;
  void update() override { ++updates; }
};
}  // namespace

TEST(Frame, AFailingCallbackIsLoggedAndTheFrameGoesOn) {
  TestEngine e;
  auto& o = e->create_object("bad");
  auto& boom = o.add_component<Boom>();
  auto& counter = e->create_object("good").add_component<Counter>();
  e.run(3);
  EXPECT_EQ(boom.updates, 3);
  EXPECT_EQ(counter.updates, 3);
  EXPECT_EQ(e.log().count("update of Boom failed: kaboom"), 3);
  EXPECT_EQ(e.log().entries().back().context, "bad");
}

TEST(Frame, ReferencesNeverResolveToAReusedSlot) {
  TestEngine e;
  Ref<GameObject> old = &e->create_object("first");
  e->destroy_immediate(*old.get());
  auto& fresh = e->create_object("second");  // may reuse the slot
  EXPECT_FALSE(old);
  EXPECT_FALSE(old == &fresh);
  EXPECT_TRUE(Ref<GameObject>(&fresh) == &fresh);
}
