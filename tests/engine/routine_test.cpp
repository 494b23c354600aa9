// Routines and delayed calls: the clocks they wait on, conditions, waiting for each other, stopping, starting and
// calling by name, and failures that stay inside the routine.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "test_engine.h"

using namespace cadence;
using cadence::testing::TestEngine;

namespace {

// 64 frames a second: every frame time is exact in binary, so "0.5 s" ends on a known frame.
constexpr double kFrame = 1.0 / 64;

int64_t frame_now() { return engine().time().frame_count(); }

// Marks the frame in which the wait ended.
Routine wait_scaled(double seconds, int64_t* done_at) {
  co_await wait_seconds(seconds);
  *done_at = frame_now();
}
Routine wait_real(double seconds, int64_t* done_at) {
  co_await wait_real_seconds(seconds);
  *done_at = frame_now();
}
// Counts the frames it lives through.
Routine tick_forever(int* ticks) {
  for (;;) {
    co_await next_frame();
    ++*ticks;
  }
}
Routine wait_frames(int frames, int64_t* done_at) {
  for (int i = 0; i < frames; ++i) co_await next_frame();
  *done_at = frame_now();
}

std::map<std::string, int> g_calls;

// Has routines and operations registered by name, as a game behaviour would.
class RoutineHost : public Component {
 public:
  static void reflect(Reflect<RoutineHost>& r) {
    r.name("RoutineHost")
        .routine("Tick", &RoutineHost::Tick)
        .routine("Greet", &RoutineHost::Greet)
        .operation("Ping", &RoutineHost::Ping)
        .operation("Pong", &RoutineHost::Pong)
        .operation("Explode", &RoutineHost::Explode);
  }
  std::map<int, int> ticks;  // by the routine's number
  std::vector<std::string> greetings;

  Routine Tick(int n) {
    for (;;) {
      co_await next_frame();
      ++ticks[n];
    }
  }
  Routine Greet(std::string who) {
    greetings.push_back("hello " + who);
    co_await next_frame();
    greetings.push_back("bye " + who);
  }
  void Ping() { ++g_calls["Ping"]; }
  void Pong() { ++g_calls["Pong"]; }
  // Schedules its next call before it fails, as a self-repeating call does.
  void Explode() {
    invoke("Ping", 100);
    throw std::runtime_error("bang");
  }
};

Arg int_arg(int v) {
  Arg a;
  a.value = v;
  return a;
}

}  // namespace

TEST(Routine, ScaledWaitsFollowTheTimeScaleAndRealWaitsDoNot) {
  struct Case {
    const char* name;
    float scale;
    double frame_seconds;
    bool real;
    double wait;
    int64_t done_frame;  // -1: still waiting after 200 frames
  };
  const Case cases[] = {
      {"scaled, normal speed", 1, kFrame, false, 0.5, 32},
      {"scaled, double speed", 2, kFrame, false, 0.5, 16},
      {"scaled, paused", 0, kFrame, false, 0.5, -1},
      {"real, paused", 0, kFrame, true, 0.5, 32},
      {"real, double speed", 2, kFrame, true, 0.5, 32},
      // A hitch of one second counts as the longest frame the game clock accepts (a third of a second).
      {"scaled, long frames are clipped", 1, 1.0, false, 1.0, 3},
      {"real, long frames are not clipped", 1, 1.0, true, 1.0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine e;
    e->time().set_time_scale(c.scale);
    auto& host = e->create_object("host").add_component<RoutineHost>();
    int64_t done = -1;
    host.start_routine(c.real ? wait_real(c.wait, &done) : wait_scaled(c.wait, &done));
    e.run(200, c.frame_seconds);
    EXPECT_EQ(done, c.done_frame);
  }
}

TEST(Routine, PauseInTheMiddleHoldsScaledWaitsOnly) {
  TestEngine e;
  auto& host = e->create_object("host").add_component<RoutineHost>();
  int64_t scaled = -1, real = -1;
  host.start_routine(wait_scaled(0.5, &scaled));
  host.start_routine(wait_real(0.5, &real));
  e.run(16, kFrame);  // a quarter of a second
  e->time().set_time_scale(0);
  e.run(64, kFrame);
  EXPECT_EQ(real, 32);
  EXPECT_EQ(scaled, -1);
  e->time().set_time_scale(1);
  e.run(32, kFrame);
  EXPECT_EQ(scaled, 16 + 64 + 16);
}

namespace {
bool g_flag = false;
int g_polls = 0;
Routine until_flag(int64_t* done_at) {
  co_await wait_until([] {
    ++g_polls;
    return g_flag;
  });
  *done_at = frame_now();
}
Routine while_flag(int64_t* done_at) {
  co_await wait_while([] { return g_flag; });
  *done_at = frame_now();
}
// Flips the flag in its update of one frame, which the condition waits see later in that frame.
class FlagFlipper : public Component {
 public:
  int64_t at = 0;
  bool to = true;
  void update() override {
    if (frame_now() == at) g_flag = to;
  }
};
}  // namespace

TEST(Routine, ConditionWaitsEndInTheFrameTheConditionChanges) {
  for (bool until : {true, false}) {
    SCOPED_TRACE(until ? "wait_until" : "wait_while");
    TestEngine e;
    g_flag = !until;
    g_polls = 0;
    auto& o = e->create_object("o");
    auto& flipper = o.add_component<FlagFlipper>();
    flipper.at = 5;
    flipper.to = until;
    int64_t done = -1;
    o.add_component<RoutineHost>().start_routine(until ? until_flag(&done) : while_flag(&done));
    e.run(10);
    EXPECT_EQ(done, 5);
    if (until) {
      EXPECT_EQ(g_polls, 5);  // once a frame, and no more once it has held
    }
  }
}

namespace {
Routine wait_for(RoutineId other, int64_t* done_at) {
  co_await other;
  *done_at = frame_now();
}
Routine parent_of(int frames, int64_t* child_done, int64_t* parent_done) {
  RoutineId child = engine().find("host")->get_component<RoutineHost>()->start_routine(wait_frames(frames, child_done));
  co_await child;
  *parent_done = frame_now();
}
}  // namespace

TEST(Routine, WaitingForAnotherRoutineEndsWhenItEndsOrIsStopped) {
  TestEngine e;
  auto& host = e->create_object("host").add_component<RoutineHost>();
  int64_t child = -1, parent = -1;
  host.start_routine(parent_of(3, &child, &parent));
  e.run(5);
  EXPECT_EQ(child, 3);
  EXPECT_EQ(parent, 3);  // goes on in the frame the routine it waits for ends

  // A routine that has already ended is no wait at all.
  int64_t child0 = -1, parent0 = -1;
  host.start_routine(parent_of(0, &child0, &parent0));
  EXPECT_EQ(parent0, 5);

  // Stopping the awaited routine lets the waiter go on instead of hanging.
  int ticks = 0;
  int64_t waiter = -1;
  RoutineId endless = host.start_routine(tick_forever(&ticks));
  host.start_routine(wait_for(endless, &waiter));
  e.run(2);
  EXPECT_EQ(waiter, -1);
  host.stop_routine(endless);
  e.run(1);
  EXPECT_EQ(waiter, 8);
}

TEST(Routine, StoppingByIdByNameAndAllReachesOnlyWhatItNames) {
  struct Case {
    const char* name;
    void (*stop)(RoutineHost& host, RoutineHost& other, RoutineId first);
    std::map<int, bool> still_running;  // routine number → keeps ticking
    bool others_go_on = true;            // the other component's routine
  };
  const Case cases[] = {
      {"by id", [](RoutineHost& h, RoutineHost&, RoutineId first) { h.stop_routine(first); },
       {{0, false}, {1, true}, {2, true}}},
      {"by name", [](RoutineHost& h, RoutineHost&, RoutineId) { h.stop_routine("Tick"); },
       {{0, false}, {1, false}, {2, true}}},
      {"all", [](RoutineHost& h, RoutineHost&, RoutineId) { h.stop_all_routines(); },
       {{0, false}, {1, false}, {2, false}}},
      {"another component's", [](RoutineHost&, RoutineHost& other, RoutineId) {
         other.stop_routine("Tick");
         other.stop_all_routines();
       },
       {{0, true}, {1, true}, {2, true}},
       false},
      {"unknown name", [](RoutineHost& h, RoutineHost&, RoutineId) { h.stop_routine("Tock"); },
       {{0, true}, {1, true}, {2, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine e;
    auto& o = e->create_object("o");
    auto& host = o.add_component<RoutineHost>();
    auto& other = o.add_component<RoutineHost>();
    other.start_routine("Tick", int_arg(9));
    RoutineId first = host.start_routine("Tick", int_arg(0));
    host.start_routine("Tick", int_arg(1));
    host.start_routine(host.Tick(2));  // the same body, started without its name
    e.run(2);
    c.stop(host, other, first);
    e.run(3);
    for (auto [n, running] : c.still_running) EXPECT_EQ(host.ticks[n], running ? 5 : 2) << "routine " << n;
    EXPECT_EQ(other.ticks[9], c.others_go_on ? 5 : 2);
  }
}

namespace {
int g_ticks = 0;
class TickHost : public Component {
 public:
  static void reflect(Reflect<TickHost>& r) { r.name("TickHost").operation("Ping", &TickHost::Ping); }
  void Ping() { ++g_calls["Ping"]; }
};
}  // namespace

TEST(Routine, DisablingKeepsRoutinesDeactivatingStopsThemDestroyingEndsEverything) {
  struct Case {
    const char* name;
    void (*act)(TestEngine& e, GameObject& parent, GameObject& o, TickHost& host);
    int ticks, calls;  // after 2 frames before the act and 4 after it
  };
  const Case cases[] = {
      {"component disabled", [](TestEngine&, GameObject&, GameObject&, TickHost& h) { h.set_enabled(false); }, 6, 6},
      {"object deactivated", [](TestEngine&, GameObject&, GameObject& o, TickHost&) { o.set_active(false); }, 2, 6},
      {"parent deactivated", [](TestEngine&, GameObject& p, GameObject&, TickHost&) { p.set_active(false); }, 2, 6},
      // A deferred destroy lets the frame run to its end first.
      {"object destroyed", [](TestEngine& e, GameObject&, GameObject& o, TickHost&) { e->destroy(&o); }, 3, 3},
      {"component destroyed now", [](TestEngine& e, GameObject&, GameObject&, TickHost& h) { e->destroy_immediate(h); },
       2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine e;
    auto& parent = e->create_object("parent");
    auto& o = e->create_object("o", &parent);
    auto& host = o.add_component<TickHost>();
    Ref<TickHost> ref = &host;
    g_ticks = 0;
    g_calls.clear();
    host.start_routine(tick_forever(&g_ticks));
    host.invoke_repeating("Ping", 0, 0);  // once a frame
    e.run(2);
    ASSERT_EQ(g_ticks, 2);
    ASSERT_EQ(g_calls["Ping"], 2);
    c.act(e, parent, o, host);
    e.run(1);
    // Bringing everything back does not bring stopped routines back.
    if (ref) {
      ref->set_enabled(true);
      parent.set_active(true);
      o.set_active(true);
    }
    e.run(3);
    EXPECT_EQ(g_ticks, c.ticks);
    EXPECT_EQ(g_calls["Ping"], c.calls);
  }
}

TEST(Routine, StartedByNameWithTheArgumentFromTheRegistry) {
  TestEngine e;
  auto& host = e->create_object("host").add_component<RoutineHost>();
  Arg who;
  who.value = std::string("Ninja");
  RoutineId id = host.start_routine("Greet", who);
  EXPECT_TRUE(id);
  EXPECT_EQ(host.greetings, (std::vector<std::string>{"hello Ninja"}));  // ran to its first wait at once
  e.run(1);
  EXPECT_EQ(host.greetings, (std::vector<std::string>{"hello Ninja", "bye Ninja"}));

  EXPECT_FALSE(host.start_routine("Greeet"));
  EXPECT_TRUE(e.log().contains("no routine 'Greeet' on RoutineHost", LogLevel::Error));

  host.game_object().set_active(false);
  EXPECT_FALSE(host.start_routine("Greet", who));
  EXPECT_EQ(host.greetings.size(), 2u);
}

TEST(Routine, DelayedCallsByNameRunOnScaledTime) {
  TestEngine e;
  auto& host = e->create_object("host").add_component<RoutineHost>();
  g_calls.clear();
  host.invoke("Ping", 0.5f);
  host.invoke_repeating("Pong", 0.25f, 0.125f);
  EXPECT_TRUE(host.is_invoking("Ping"));
  EXPECT_TRUE(host.is_invoking());
  EXPECT_FALSE(host.is_invoking("Explode"));
  e.run(31, kFrame);
  EXPECT_EQ(g_calls["Ping"], 0);
  e.run(1, kFrame);
  EXPECT_EQ(g_calls["Ping"], 1);  // at 0.5 s exactly
  EXPECT_FALSE(host.is_invoking("Ping"));
  EXPECT_EQ(g_calls["Pong"], 3);  // 0.25, 0.375, 0.5
  EXPECT_TRUE(host.is_invoking("Pong"));

  e->time().set_time_scale(0);
  e.run(64, kFrame);
  EXPECT_EQ(g_calls["Pong"], 3);  // a paused game calls nothing

  e->time().set_time_scale(1);
  e.run(8, kFrame);
  EXPECT_EQ(g_calls["Pong"], 4);
  host.invoke("Ping", 1);
  host.cancel_invoke("Pong");
  EXPECT_FALSE(host.is_invoking("Pong"));
  EXPECT_TRUE(host.is_invoking("Ping"));
  host.cancel_invoke();
  EXPECT_FALSE(host.is_invoking());
  e.run(128, kFrame);
  EXPECT_EQ(g_calls["Ping"], 1);
  EXPECT_EQ(g_calls["Pong"], 4);

  host.invoke("Pingg", 0);
  EXPECT_TRUE(e.log().contains("no operation 'Pingg' on RoutineHost", LogLevel::Error));
}

namespace {
Routine throws_at_once() {
  throw std::runtime_error("boom at start");
  co_return;
}
Routine throws_later() {
  co_await next_frame();
  throw std::runtime_error("boom later");
}
Routine waits_on_throwing_condition() {
  co_await wait_until([]() -> bool { throw std::runtime_error("boom in condition"); });
}
}  // namespace

TEST(Routine, AFailingRoutineIsLoggedAndTheOthersGoOn) {
  struct Case {
    const char* name;
    Routine (*make)();
    const char* line;
  };
  const Case cases[] = {
      {"before its first wait", throws_at_once, "a routine of RoutineHost failed: boom at start"},
      {"after a wait", throws_later, "a routine of RoutineHost failed: boom later"},
      {"in its condition", waits_on_throwing_condition, "a routine of RoutineHost failed: boom in condition"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine e;
    auto& parent = e->create_object("stage");
    auto& host = e->create_object("judge", &parent).add_component<RoutineHost>();
    int ticks = 0;
    host.start_routine(tick_forever(&ticks));
    host.start_routine(c.make());
    host.invoke_repeating("Explode", 0, 1);
    e.run(3);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(e.log().count(c.line), 1);
    EXPECT_EQ(e.log().count("Explode of RoutineHost failed: bang"), 1);
    for (const auto& entry : e.log().entries()) EXPECT_EQ(entry.context, "stage/judge");
    EXPECT_EQ(e->scheduler().routine_count(), 1u);
  }
}
