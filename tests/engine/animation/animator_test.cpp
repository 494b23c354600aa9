// Animator states played by name, normalized time, transitions, parameters, resets and state behaviours.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/animation/animation_system.h"
#include "engine/animation/animator.h"
#include "engine/render/draw_list.h"
#include "engine/render/sprite_renderer.h"
#include "test_engine.h"

using namespace cadence;
using cadence::testing::TestEngine;

namespace {

std::vector<std::string> g_told;

// Writes "<label>.enter:<state>" and "<label>.exit:<state>" for the state it sits on.
class Witness : public StateMachineBehaviour {
 public:
  static void reflect(BehaviourReflect<Witness>& r) { r.name("Witness").field("label", &Witness::label); }
  std::string label = "w";
  void on_state_enter(Animator&, const AnimatorStateInfo& s, int) override {
    g_told.push_back(label + ".enter:" + s.name);
  }
  void on_state_exit(Animator&, const AnimatorStateInfo& s, int) override { g_told.push_back(label + ".exit:" + s.name); }
};

// Destroys the animated object once the state it was entered with has played through, as pop-ups do.
class DestroyAtEnd : public StateMachineBehaviour {
 public:
  void on_state_enter(Animator& a, const AnimatorStateInfo& s, int) override {
    engine().destroy(&a.game_object(), s.length);
  }
};

// Takes itself off its state the first time the state is left.
class OnceOnly : public StateMachineBehaviour {
 public:
  void on_state_exit(Animator& a, const AnimatorStateInfo& s, int) override {
    g_told.push_back("once.exit:" + s.name);
    a.remove_behaviour(*this);
  }
};

const bool g_registered = [] {
  BehaviourRegistry::global().ensure<Witness>();
  BehaviourRegistry::global().ensure<DestroyAtEnd>();
  BehaviourRegistry::global().ensure<OnceOnly>();
  return true;
}();

// A logo that plays once and hands over, a looping run with a speed parameter, and triggered states.
const char* kController = R"({
  "parameters": [
    {"name": "Speedmult", "type": "float", "default": 1},
    {"name": "Next", "type": "trigger"},
    {"name": "Grounded", "type": "bool", "default": true}
  ],
  "default": "logo",
  "states": [
    {"name": "logo", "length": 1, "behaviours": [{"type": "Witness", "label": "L"}],
     "transitions": [{"to": "title", "on_end": true}]},
    {"name": "title", "length": 2, "loop": true, "behaviours": [{"type": "Witness", "label": "T"}],
     "transitions": [{"to": "run", "trigger": "Next"}]},
    {"name": "run", "length": 0.5, "loop": true, "speed_parameter": "Speedmult"},
    {"name": "pop", "length": 0.25, "behaviours": [{"type": "DestroyAtEnd"}]},
    {"name": "select", "length": 1, "behaviours": [{"type": "OnceOnly"}]}
  ]
})";

Resource<AnimatorController> controller(const char* text = kController) {
  std::string error;
  auto c = AnimatorController::from_json(nlohmann::json::parse(text), "test.controller.json", error);
  EXPECT_TRUE(c) << error;
  return Resource<AnimatorController>(c, "Anim/test");
}

Animator& make(TestEngine& e, const char* text = kController) {
  auto& a = e->create_object("anim").add_component<Animator>();
  a.set_controller(controller(text));
  return a;
}

}  // namespace

TEST(Animator, BehavioursHearTheirStateEnteredAndLeft) {
  TestEngine e;
  g_told.clear();
  Animator& a = make(e);
  e.run(1, 0.125);
  EXPECT_EQ(g_told, (std::vector<std::string>{"L.enter:logo"}));
  // The logo ends after 1 s: 8 more passes of 0.125 s, and the title follows in the same pass.
  e.run(7, 0.125);
  EXPECT_EQ(a.current_state().name, "logo");
  EXPECT_FLOAT_EQ(a.current_state().normalized_time, 0.875f);
  e.run(1, 0.125);
  EXPECT_EQ(g_told, (std::vector<std::string>{"L.enter:logo", "L.exit:logo", "T.enter:title"}));
  EXPECT_EQ(a.current_state().name, "title");
  EXPECT_FLOAT_EQ(a.current_state().normalized_time, 0);
  // Played away by name: the title's behaviour hears it leave.
  a.play("run");
  e.run(1, 0.125);
  EXPECT_EQ(g_told.back(), "T.exit:title");
  EXPECT_EQ(a.current_state().name, "run");
}

TEST(Animator, TimePastTheEndIsHandedToTheNextState) {
  TestEngine e;
  Animator& a = make(e);
  e.run(1, 0.3);   // enters the logo
  e.run(4, 0.3);   // 1.2 s into a 1 s logo
  EXPECT_EQ(a.current_state().name, "title");
  EXPECT_NEAR(a.current_state().normalized_time, 0.2f / 2, 1e-5);
}

TEST(Animator, PlayByNameAndNormalizedTime) {
  struct Case {
    const char* name;
    std::function<void(Animator&)> act;  // after one pass in "run"
    const char* state;
    float normalized;  // after one more pass of 0.1 s
  } cases[] = {
      {"looping state keeps counting passes", [](Animator&) {}, "run", 0.4f},
      {"played at a normalized time starts there", [](Animator& a) { a.play("run", 0, 0.5f); }, "run", 0.5f},
      {"the current state played again goes on", [](Animator& a) { a.play("run"); }, "run", 0.4f},
      {"another state starts at 0", [](Animator& a) { a.play("logo"); }, "logo", 0},
      {"an unknown state changes nothing", [](Animator& a) { a.play("nope"); }, "run", 0.4f},
      {"speed 2 runs twice as fast", [](Animator& a) { a.speed = 2; }, "run", 0.6f},
      {"speed 0 stands still", [](Animator& a) { a.speed = 0; }, "run", 0.2f},
      {"the speed parameter multiplies", [](Animator& a) { a.set_float("Speedmult", 3); }, "run", 0.8f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine e;
    Animator& a = make(e);
    a.play("run");
    e.run(1, 0.1);  // enters run at 0
    e.run(1, 0.1);  // 0.1 s of 0.5
    ASSERT_NEAR(a.current_state().normalized_time, 0.2f, 1e-5);
    c.act(a);
    e.run(1, 0.1);
    EXPECT_EQ(a.current_state().name, c.state);
    EXPECT_NEAR(a.current_state().normalized_time, c.normalized, 1e-5);
  }
  TestEngine e;
  Animator& a = make(e);
  a.play("run");
  e.run(14, 0.1);  // 1.3 s of a 0.5 s loop
  EXPECT_NEAR(a.current_state().normalized_time, 2.6f, 1e-4);
  EXPECT_TRUE(a.current_state().loop);
  EXPECT_FLOAT_EQ(a.current_state().length, 0.5f);
  EXPECT_EQ(a.current_state().full_path_hash, string_to_hash("Base Layer.run"));
  a.play("nope");
  EXPECT_TRUE(e.log().contains("Animator: no state 'nope' to play"));
}

TEST(Animator, TriggersWaitForTheirTransitionAndAreSpent) {
  TestEngine e;
  Animator& a = make(e);
  e.run(1, 0.1);
  a.set_trigger("Next");  // the logo has no transition on it: it stays set
  e.run(2, 0.1);
  EXPECT_EQ(a.current_state().name, "logo");
  e.run(8, 0.1);  // the logo ends; in the title the waiting trigger is taken at once
  EXPECT_EQ(a.current_state().name, "run");
  a.play("title");
  e.run(3, 0.1);
  EXPECT_EQ(a.current_state().name, "title");  // spent: it did not fire again
  a.set_trigger("Next");
  a.reset_trigger("Next");
  e.run(1, 0.1);
  EXPECT_EQ(a.current_state().name, "title");
  a.set_trigger("Next");
  e.run(1, 0.1);
  EXPECT_EQ(a.current_state().name, "run");
  EXPECT_TRUE(a.get_bool("Grounded"));
  a.set_float("Missing", 1);
  EXPECT_TRUE(e.log().contains("Animator: no float parameter 'Missing'"));
}

TEST(Animator, ResetOnRebindAndOnWakingAgainButNotOnDisable) {
  TestEngine e;
  g_told.clear();
  Animator& a = make(e);
  a.play("run");
  a.set_float("Speedmult", 2);
  e.run(3, 0.1);
  // Disabling only freezes.
  a.set_enabled(false);
  e.run(3, 0.1);
  a.set_enabled(true);
  EXPECT_EQ(a.current_state().name, "run");
  EXPECT_NEAR(a.current_state().normalized_time, 0.8f, 1e-5);
  // An object put away and woken again starts over, parameters too.
  a.game_object().set_active(false);
  a.game_object().set_active(true);
  EXPECT_EQ(a.current_state().name, "logo");
  EXPECT_FLOAT_EQ(a.get_float("Speedmult"), 1);
  g_told.clear();
  e.run(1, 0.1);
  EXPECT_EQ(g_told, (std::vector<std::string>{"L.enter:logo"}));  // told again; nobody hears of "run" ending
  e.run(3, 0.1);
  a.rebind();
  EXPECT_FLOAT_EQ(a.current_state().normalized_time, 0);
  e.run(1, 0.1);
  EXPECT_EQ(g_told.back(), "L.enter:logo");
}

TEST(Animator, UnscaledAnimatorsRunThroughAPause) {
  TestEngine e;
  Animator& normal = make(e);
  Animator& menu = make(e);
  menu.update_mode = AnimatorUpdateMode::UnscaledTime;
  e.run(1, 0.1);
  e->time().set_time_scale(0);
  e.run(5, 0.1);
  EXPECT_FLOAT_EQ(normal.current_state().normalized_time, 0);
  EXPECT_NEAR(menu.current_state().normalized_time, 0.5f, 1e-5);
}

TEST(Animator, BehavioursMayDestroyTheObjectOrRemoveThemselves) {
  TestEngine e;
  g_told.clear();
  Animator& a = make(e);
  Ref<GameObject> obj = &a.game_object();
  e.run(1, 0.1);
  a.play("select");
  e.run(1, 0.1);
  a.play("logo");
  e.run(1, 0.1);
  a.play("select");
  e.run(1, 0.1);
  a.play("logo");
  e.run(1, 0.1);
  // The behaviour heard the first exit, then took itself off.
  EXPECT_EQ(std::count(g_told.begin(), g_told.end(), "once.exit:select"), 1);
  EXPECT_EQ(a.get_behaviour<OnceOnly>(), nullptr);
  EXPECT_NE(a.get_behaviour<Witness>(), nullptr);
  // The pop-up state destroys the object after its length (0.25 s).
  a.play("pop");
  e.run(2, 0.1);
  EXPECT_TRUE(obj);
  e.run(2, 0.1);
  EXPECT_FALSE(obj);
}

TEST(Animator, ControllersAttachBehavioursFromSceneDataAndRejectUnknownOnes) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("anim-content-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "resources" / "Anim");
  std::ofstream(dir / "resources" / "Anim" / "logo.controller.json") << kController;
  std::ofstream(dir / "resources" / "Logo.json") << R"({"object": {"name": "Logo", "components": [
      {"type": "Animator", "controller": "Anim/logo", "speed": 2, "update_mode": "unscaled"}]}})";
  std::ofstream(dir / "resources" / "Fan.json") << R"({"object": {"name": "Ninjafan", "active": false,
      "components": [{"type": "Animator", "controller": "Anim/logo"}]}})";
  {
    TestEngine e(dir);
    g_told.clear();
    auto t = e->resources().load<Template>("Logo");
    ASSERT_TRUE(t);
    GameObject* logo = e->instantiate(*t);
    ASSERT_TRUE(logo);
    auto* a = logo->get_component<Animator>();
    ASSERT_TRUE(a && a->controller());
    EXPECT_EQ(a->controller()->name, "logo");
    EXPECT_EQ(a->update_mode, AnimatorUpdateMode::UnscaledTime);
    e.run(1, 0.1);
    e.run(5, 0.1);  // speed 2: the 1 s logo is over after 0.5 s
    EXPECT_EQ(g_told, (std::vector<std::string>{"L.enter:logo", "L.exit:logo", "T.enter:title"}));
    // An animator from scene data that has not woken yet can be driven already.
    GameObject* fan = e->instantiate(*e->resources().load<Template>("Fan"));
    ASSERT_TRUE(fan);
    auto* fa = fan->get_component<Animator>();
    fa->play("run");
    fa->set_float("Speedmult", 2);
    EXPECT_EQ(fa->current_state().name, "logo");
    fan->set_active(true);
    e.run(2, 0.1);
    EXPECT_EQ(fa->current_state().name, "run");
    EXPECT_NEAR(fa->current_state().normalized_time, 0.4f, 1e-5);
  }
  struct Bad {
    const char* text;
    const char* error_part;
  } bad[] = {
      {R"({"states": [{"name": "a", "behaviours": [{"type": "Nobody"}]}]})", "unknown state behaviour type 'Nobody'"},
      {R"({"states": [{"name": "a", "behaviours": [{"type": "Witness", "colour": 1}]}]})", "Witness.colour"},
      {R"({"states": [{"name": "a", "transitions": [{"to": "b", "on_end": true}]}]})", "no state 'b'"},
      {R"({"states": [{"name": "a", "transitions": [{"to": "a"}]}]})", "needs a trigger"},
      {R"({"states": [{"name": "a", "transitions": [{"to": "a", "trigger": "Go"}]}]})", "no trigger parameter 'Go'"},
      {R"({"states": [{"name": "a", "lenght": 1}]})", "lenght"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.text);
    std::string error;
    EXPECT_FALSE(AnimatorController::from_json(nlohmann::json::parse(b.text), "bad.controller.json", error));
    EXPECT_NE(error.find(b.error_part), std::string::npos) << error;
  }
  std::filesystem::remove_all(dir);
}

namespace {
// Swaps the animation's frame for its own after animation, the way a reskin swaps sprite sheets.
class Reskin : public Component {
 public:
  static void reflect(Reflect<Reskin>& r) { r.name("TestReskin"); }
  Resource<Sprite> replacement;
  void late_update() override {
    if (auto* r = game_object().get_component<SpriteRenderer>(); r && replacement) r->sprite = replacement;
  }
};
}  // namespace

TEST(Animator, AFlipBookStateShowsItsFramesInTurnAndAReskinAfterwardsHasTheLastWord) {
  TestEngine e(CADENCE_TEST_DATA_DIR);
  TypeRegistry::global().ensure<Reskin>();
  auto& o = e->create_object("runner");
  auto& renderer = o.add_component<SpriteRenderer>();
  auto& a = o.add_component<Animator>();
  a.set_controller(controller(R"({"states": [
      {"name": "run", "length": 0.75, "loop": true, "frames": ["Sprites/run_0", "Sprites/run_1", "Sprites/run_2"]},
      {"name": "hit", "length": 0.2, "frames": ["Sprites/run_2", "Sprites/missing"]}]})"));
  auto frame = [&] { return renderer.sprite ? renderer.sprite.name() : std::string("none"); };
  // Passes of 0.1 s (the first enters the state at its start): a frame lasts 0.25 s, and the book starts again
  // after 0.75 s.
  std::vector<std::string> seen;
  for (int i = 0; i < 10; ++i) {
    e.run(1, 0.1);
    seen.push_back(frame());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"run_0", "run_0", "run_0", "run_1", "run_1", "run_2", "run_2", "run_2",
                                            "run_0", "run_0"}));
  // A frame that cannot be loaded is reported once and leaves the last good one showing.
  a.play("hit");
  e.run(1, 0.1);
  e.run(3, 0.1);
  EXPECT_EQ(frame(), "run_2");
  EXPECT_EQ(e.log().count(LogLevel::Error), 1);

  auto& reskin = o.add_component<Reskin>();
  reskin.replacement = e->resources().load<Sprite>("Sprites/ball");
  a.play("run");
  e.run(1, 0.1);
  EXPECT_EQ(frame(), "ball");
  DrawList list;
  e->hooks.render = [&] { build_draw_list(list); };
  auto& eye = e->create_object("eye");
  eye.transform().set_position({0, 0, -10});
  eye.add_component<Camera>();
  e.run(1, 0.1);
  ASSERT_FALSE(list.quads.empty());
  EXPECT_EQ(list.quads[0].sprite, reskin.replacement.get());
}
