// Bodies, forces, trigger and collision contacts, the layer matrix and the physics settings file.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody.h"
#include "test_engine.h"

using namespace cadence;
using cadence::testing::TestEngine;

namespace {

std::vector<std::string> g_first_contacts;

// Writes each contact its object receives as "<kind>:<other object's name>".
class ContactLog : public Component {
 public:
  std::vector<std::string> seen;
  std::vector<std::string>* record_to = nullptr;  // also here, for logs that outlive their object
  void on_trigger_enter(Collider& o) override {
    seen.push_back("enter:" + o.game_object().name);
    if (record_to) record_to->push_back(seen.back());
  }
  void on_trigger_stay(Collider& o) override { seen.push_back("stay:" + o.game_object().name); }
  void on_trigger_exit(Collider& o) override { seen.push_back("exit:" + o.game_object().name); }
  void on_collision_enter(Collision& c) override {
    seen.push_back("hit:" + c.game_object().tag);
    normal = c.normal;
  }
  void on_collision_exit(Collision& c) override { seen.push_back("left:" + c.game_object().tag); }
  void on_trigger_enter_2d(Collider2D& o) override {
    seen.push_back("enter2d:" + o.game_object().name);
    if (record_to) record_to->push_back(seen.back());
  }
  void on_trigger_exit_2d(Collider2D& o) override { seen.push_back("exit2d:" + o.game_object().name); }
  Vec3 normal{};
  // Consecutive repeats folded, so a run of stays reads as one.
  std::vector<std::string> folded() const {
    std::vector<std::string> out;
    for (const auto& s : seen)
      if (out.empty() || out.back() != s) out.push_back(s);
    return out;
  }
  int count(const std::string& s) const { return static_cast<int>(std::count(seen.begin(), seen.end(), s)); }
};

BoxCollider& add_box(GameObject& o, Vec3 size, bool trigger) {
  auto& b = o.add_component<BoxCollider>();
  b.size = size;
  b.is_trigger = trigger;
  return b;
}

// A scrolling level as the stage builds it: a root that moves left, carrying a kinematic body and obstacles below it,
// and a hit-window volume that stands still at x = 0.
struct Level {
  GameObject* root;
  GameObject* box;
  GameObject* window;
  ContactLog* box_log;
  ContactLog* window_log;
  Level(Engine& e, bool level_body = true) {
    root = &e.create_object("Level");
    if (level_body) root->add_component<Rigidbody>().is_kinematic = true;
    auto& holder = e.create_object("Obstacle", root);
    holder.transform().set_local_position({5, 0, 0});
    box = &e.create_object("Box", &holder);
    add_box(*box, {1, 1, 1}, true);
    box_log = &box->add_component<ContactLog>();
    window = &e.create_object("INDEX");
    add_box(*window, {1, 1, 1}, true);
    window_log = &window->add_component<ContactLog>();
  }
  // One physics step per frame, moving the level 0.25 to the left before it.
  void scroll(TestEngine& e, int steps) {
    for (int i = 0; i < steps; ++i) {
      root->transform().translate({-0.25f, 0, 0});
      e.run(1, 0.02);
    }
  }
};

}  // namespace

TEST(Physics, ForceModesChangeVelocityAsOneStepImplies) {
  struct Case {
    const char* name;
    ForceMode mode;
    float force, mass;
    bool gravity;
    float expected;
  } cases[] = {
      // The jump: 920 over one 0.02 s step.
      {"force", ForceMode::Force, 920, 1, false, 920 * 0.02f},
      {"force, heavier", ForceMode::Force, 920, 2, false, 920 / 2.f * 0.02f},
      {"force with gravity", ForceMode::Force, 920, 1, true, 0},  // worked out below from the world's gravity
      {"acceleration", ForceMode::Acceleration, 10, 2, false, 10 * 0.02f},
      {"impulse", ForceMode::Impulse, 10, 2, false, 5},
      {"velocity change", ForceMode::VelocityChange, 10, 2, false, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine e;
    ASSERT_FLOAT_EQ(e->time().fixed_delta(), 0.02f);  // from content/physics.json
    auto& o = e->create_object("body");
    auto& body = o.add_component<Rigidbody>();
    body.mass = c.mass;
    body.use_gravity = c.gravity;
    body.add_force({0, c.force, 0}, c.mode);
    e.run(1, 0.02);
    const float expected = c.gravity ? (c.force / c.mass + e->physics().gravity().y) * 0.02f : c.expected;
    EXPECT_NEAR(body.velocity.y, expected, 1e-4);
    // The body moved by the new velocity over the step.
    EXPECT_NEAR(o.transform().position().y, expected * 0.02f, 1e-5);
    // The force was spent in that step: without gravity nothing changes any more.
    float before = body.velocity.y;
    e.run(1, 0.02);
    EXPECT_NEAR(body.velocity.y, c.gravity ? before + e->physics().gravity().y * 0.02f : before, 1e-4);
  }
}

TEST(Physics, TriggerMovingThroughAVolumeEntersOnceStaysAndExitsOnce) {
  TestEngine e;
  Level level(*e);
  level.scroll(e, 40);  // the box passes x = 0 from 5 to -5
  const std::vector<std::string> through = {"enter:Box", "stay:Box", "exit:Box"};
  EXPECT_EQ(level.window_log->folded(), through);
  EXPECT_EQ(level.box_log->folded(), (std::vector<std::string>{"enter:INDEX", "stay:INDEX", "exit:INDEX"}));
  EXPECT_EQ(level.window_log->count("enter:Box"), 1);
  EXPECT_EQ(level.window_log->count("exit:Box"), 1);
  // Boxes of width 1 overlap while their centres are less than 1 apart: x from 0.75 down to -0.75, seven steps,
  // the first of which is the enter.
  EXPECT_EQ(level.window_log->count("stay:Box"), 6);
  EXPECT_EQ(e->physics().contact_count(), 0u);
}

TEST(Physics, CollidersWithoutABodyAreSceneryAndNeverMeet) {
  TestEngine e;
  Level level(*e, /*level_body=*/false);
  level.scroll(e, 40);
  EXPECT_TRUE(level.window_log->seen.empty());
}

TEST(Physics, DisabledCollidersReportNothingAndDisablingEndsAnOverlap) {
  enum class Off { Collider, Object, MidOverlap, MidOverlapAndBack };
  for (Off off : {Off::Collider, Off::Object, Off::MidOverlap, Off::MidOverlapAndBack}) {
    SCOPED_TRACE(static_cast<int>(off));
    TestEngine e;
    Level level(*e);
    auto* box = level.box->get_component<BoxCollider>();
    if (off == Off::Collider) box->set_enabled(false);
    if (off == Off::Object) level.box->set_active(false);
    level.scroll(e, 20);  // the centres are 0 apart now
    if (off == Off::MidOverlap || off == Off::MidOverlapAndBack) {
      ASSERT_EQ(level.window_log->folded(), (std::vector<std::string>{"enter:Box", "stay:Box"}));
      box->set_enabled(false);
      level.scroll(e, 1);
      // The box left the window the moment it was disabled: the window hears of it once, after the next step.
      EXPECT_EQ(level.window_log->folded().back(), "exit:Box");
      level.scroll(e, 1);
      EXPECT_EQ(level.window_log->count("exit:Box"), 1);
      if (off == Off::MidOverlapAndBack) {
        box->set_enabled(true);  // still inside: it enters again
        level.scroll(e, 1);
        EXPECT_EQ(level.window_log->folded().back(), "enter:Box");
      }
      level.scroll(e, 20);
      const int exits = off == Off::MidOverlapAndBack ? 2 : 1;
      EXPECT_EQ(level.window_log->count("exit:Box"), exits);
    } else {
      level.scroll(e, 20);
      EXPECT_TRUE(level.window_log->seen.empty());
      EXPECT_TRUE(level.box_log->seen.empty());
    }
  }
}

TEST(Physics, LayerMatrixFromTheSettingsFileKeepsTheHurtPlayerOffObstacles) {
  TestEngine e;
  Physics& p = e->physics();
  const int player = p.name_to_layer("Player"), hurt = p.name_to_layer("PlayerHurt"),
            obstacle = p.name_to_layer("Obstacle");
  ASSERT_EQ(player, 31);
  ASSERT_EQ(hurt, 6);
  EXPECT_TRUE(p.layers_collide(player, obstacle));
  EXPECT_FALSE(p.layers_collide(hurt, obstacle));
  EXPECT_FALSE(p.layers_collide(obstacle, hurt));  // the matrix is symmetric
  EXPECT_TRUE(p.layers_collide(hurt, 0));

  auto& hero = e->create_object("Player");
  hero.layer = player;
  hero.add_component<Rigidbody>().use_gravity = false;
  add_box(hero, {1, 1, 1}, false);
  auto& log = hero.add_component<ContactLog>();
  auto& enemy = e->create_object("Enemy");
  enemy.layer = obstacle;
  add_box(enemy, {1, 1, 1}, true);
  e.run(2, 0.02);
  EXPECT_EQ(log.folded(), (std::vector<std::string>{"enter:Enemy", "stay:Enemy"}));
  hero.layer = hurt;
  e.run(3, 0.02);
  EXPECT_EQ(log.folded(), (std::vector<std::string>{"enter:Enemy", "stay:Enemy", "exit:Enemy"}));
  hero.layer = player;
  e.run(1, 0.02);
  EXPECT_EQ(log.folded().back(), "enter:Enemy");
  // Set by code as well.
  p.set_layers_collide(player, obstacle, false);
  e.run(1, 0.02);
  EXPECT_EQ(log.folded().back(), "exit:Enemy");
}

TEST(Physics, FallingBodyLandsOnGroundOnceAndRestsThere) {
  TestEngine e;
  auto& ground = e->create_object("Floor");
  ground.tag = "Ground";
  add_box(ground, {20, 1, 4}, false);  // top at y = 0.5
  auto& ground_log = ground.add_component<ContactLog>();
  auto& hero = e->create_object("Player");
  hero.transform().set_position({0, 4, 0});
  auto& body = hero.add_component<Rigidbody>();
  add_box(hero, {1, 1, 1}, false);
  auto& log = hero.add_component<ContactLog>();
  e.run_seconds(3, 0.02);
  EXPECT_EQ(log.seen, (std::vector<std::string>{"hit:Ground"}));  // one landing, and it stays landed
  EXPECT_EQ(ground_log.seen, (std::vector<std::string>{"hit:Untagged"}));
  EXPECT_EQ(log.normal, (Vec3{0, 1, 0}));
  EXPECT_NEAR(hero.transform().position().y, 1.0f, 1e-4);  // standing on the top face
  EXPECT_NEAR(body.velocity.y, 0, 1e-4);
  // A jump leaves the ground (one exit) and lands again (a second enter).
  body.velocity = {};
  body.add_force({0, 920, 0});
  e.run_seconds(5, 0.02);
  EXPECT_EQ(log.seen, (std::vector<std::string>{"hit:Ground", "left:Ground", "hit:Ground"}));
  EXPECT_NEAR(hero.transform().position().y, 1.0f, 1e-4);
}

TEST(Physics, MovingGroundUnderAKinematicParentCarriesNoSlip) {
  // The level's floor scrolls under the player: the player stays on it and keeps one contact across its boxes'
  // joints.
  TestEngine e;
  auto& level = e->create_object("Level");
  level.add_component<Rigidbody>().is_kinematic = true;
  for (int i = 0; i < 4; ++i) {
    auto& block = e->create_object("Block", &level);
    block.tag = "Ground";
    block.transform().set_local_position({float(i) * 4, 0, 0});
    add_box(block, {4, 1, 4}, false);
  }
  auto& hero = e->create_object("Player");
  hero.transform().set_position({1, 1, 0});
  hero.add_component<Rigidbody>();
  add_box(hero, {1, 1, 1}, false);
  for (int i = 0; i < 40; ++i) {
    level.transform().translate({-0.25f, 0, 0});
    e.run(1, 0.02);
  }
  EXPECT_NEAR(hero.transform().position().y, 1.0f, 1e-3);
  EXPECT_NEAR(hero.transform().position().x, 1.0f, 1e-2);
}

namespace {
// Destroys every object it touches, and itself, from inside the contact callback.
class Wrecker : public Component {
 public:
  void on_trigger_enter(Collider& other) override {
    engine().destroy_immediate(other.game_object());
    engine().destroy_immediate(game_object());
  }
  void on_trigger_enter_2d(Collider2D& other) override {
    engine().destroy_immediate(other.game_object());
    engine().destroy_immediate(game_object());
  }
};
class Thrower : public Component {
 public:
  void on_trigger_enter_2d(Collider2D&) override { throw std::runtime_error("boom"); }
};
}  // namespace

TEST(Physics, CallbacksThatDestroyObjectsLeaveTheStepWhole) {
  TestEngine e;
  auto& hero = e->create_object("Player");
  hero.add_component<Rigidbody>().use_gravity = false;
  add_box(hero, {1, 1, 1}, false);
  auto& log = hero.add_component<ContactLog>();
  log.record_to = &g_first_contacts;
  std::vector<Ref<GameObject>> mines;
  for (int i = 0; i < 3; ++i) {
    auto& m = e->create_object("Mine" + std::to_string(i));
    add_box(m, {1, 1, 1}, true);
    m.add_component<Wrecker>();
    mines.push_back(&m);
  }
  Ref<ContactLog> seen = &log;
  EXPECT_NO_THROW(e.run(3, 0.02));
  // The player heard of the first mine, which then took the player and itself away; the other two mines' enters
  // were dropped, as they name a player that is gone, and their overlaps ended with it.
  EXPECT_FALSE(seen);
  EXPECT_EQ(g_first_contacts, (std::vector<std::string>{"enter:Mine0"}));
  EXPECT_FALSE(mines[0]);
  EXPECT_TRUE(mines[1]);
  EXPECT_TRUE(mines[2]);
  EXPECT_EQ(e->physics().contact_count(), 0u);
  EXPECT_EQ(e->physics().collider_count(), 2u);
  EXPECT_EQ(e.log().count(LogLevel::Error), 0);
}

TEST(Physics, NotesPassingA2DTriggerEnterAndExitOnce) {
  TestEngine e;
  auto& strip = e->create_object("NoteManager");
  auto& area = strip.add_component<BoxCollider2D>();
  area.size = {100, 10};
  area.is_trigger = true;
  auto& strip_log = strip.add_component<ContactLog>();
  auto& centre = e->create_object("CenterFlame", &strip);
  auto& centre_box = centre.add_component<BoxCollider2D>();
  centre_box.size = {4, 10};
  centre_box.is_trigger = true;
  auto& centre_log = centre.add_component<ContactLog>();
  auto& note = e->create_object("Note", &strip);
  note.transform().set_local_position({-60, 0, 0});
  note.add_component<BoxCollider2D>().size = {2, 2};
  for (int i = 0; i < 60; ++i) {
    note.transform().translate({2, 0, 0});  // from -60 to +60
    e.run(1, 0.02);
  }
  // The centre line stands inside the strip's area, so the two triggers also meet each other once.
  EXPECT_EQ(strip_log.seen, (std::vector<std::string>{"enter2d:CenterFlame", "enter2d:Note", "exit2d:Note"}));
  EXPECT_EQ(centre_log.seen, (std::vector<std::string>{"enter2d:NoteManager", "enter2d:Note", "exit2d:Note"}));
  // A disabled note is not seen at all.
  const size_t before = centre_log.seen.size();
  note.transform().set_local_position({-60, 0, 0});
  note.get_component<BoxCollider2D>()->set_enabled(false);
  for (int i = 0; i < 60; ++i) {
    note.transform().translate({2, 0, 0});
    e.run(1, 0.02);
  }
  EXPECT_EQ(centre_log.seen.size(), before);
}

TEST(Physics, A2DCallbackThatThrowsOrDestroysObjectsLeavesTheStepWhole) {
  TestEngine e;
  auto& note = e->create_object("Note");
  note.add_component<BoxCollider2D>().size = {10, 2};
  note.add_component<Thrower>();
  auto& log = note.add_component<ContactLog>();
  std::vector<std::string> heard;
  log.record_to = &heard;
  std::vector<Ref<GameObject>> mines;
  for (int i = 0; i < 3; ++i) {
    auto& m = e->create_object("Mine" + std::to_string(i));
    m.transform().set_position({-3.f + 3.f * static_cast<float>(i), 0, 0});  // all on the note, apart from each other
    auto& box = m.add_component<BoxCollider2D>();
    box.is_trigger = true;
    m.add_component<Wrecker>();
    mines.push_back(&m);
  }
  Ref<GameObject> seen = &note;
  EXPECT_NO_THROW(e.run(3, 0.02));
  // The note's first component threw, which was reported and did not keep the next one from hearing of the first
  // mine; that mine then took the note and itself away, so the other two enters name a note that is gone.
  EXPECT_FALSE(seen);
  EXPECT_EQ(heard, (std::vector<std::string>{"enter2d:Mine0"}));
  ASSERT_EQ(e.log().count(LogLevel::Error), 1);
  EXPECT_NE(e.log().entries()[0].text.find("on_trigger_enter_2d of Thrower failed: boom"), std::string::npos)
      << e.log().entries()[0].text;
  EXPECT_FALSE(mines[0]);
  EXPECT_TRUE(mines[1]);
  EXPECT_TRUE(mines[2]);
  EXPECT_EQ(e->physics_2d().contact_count(), 0u);
  EXPECT_EQ(e->physics_2d().collider_count(), 2u);
}

TEST(Physics, SettingsFileErrorsNameTheKey) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("physics-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    const char* text;
    const char* error_part;  // "" when it must read
  } cases[] = {
      {R"({"gravity": [0, -20, 0], "fixed_step": 0.01, "layers": {"3": "Water"}, "ignore": [["Water", 3]]})", ""},
      {R"({"gravity": [0, -20]})", "gravity"},
      {R"({"fixed_step": 0})", "fixed_step"},
      {R"({"ignore": [["Lava", 0]]})", "unknown layer"},
      {R"({"layers": {"40": "Far"}})", "layers"},
      {R"({"gravty": [0, 0, 0]})", "gravty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto file = dir / "physics.json";
    std::ofstream(file) << c.text;
    PhysicsSettings s;
    std::string error;
    const bool ok = s.read(file, error);
    if (std::string(c.error_part).empty()) {
      ASSERT_TRUE(ok) << error;
      EXPECT_EQ(s.gravity, (Vec3{0, -20, 0}));
      EXPECT_FLOAT_EQ(s.fixed_step, 0.01f);
      EXPECT_FALSE((s.matrix[3] >> 3) & 1u);
      EXPECT_TRUE((s.matrix[3] >> 4) & 1u);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
      EXPECT_NE(error.find("physics.json"), std::string::npos) << error;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(Physics, BoxesSitWhereTheirTransformsPutThemUnderTurnedAndScaledParents) {
  struct Case {
    const char* name;
    Vec3 position, euler, scale;  // of the parent, which sits under a moved root
  } cases[] = {
      {"plain", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}},
      {"scaled", {1, 2, 3}, {0, 0, 0}, {2, 0.5f, 1}},
      {"turned", {0, 0, 0}, {0, 0, 90}, {1, 1, 1}},
      {"turned and scaled", {-3, 1, 0}, {0, 30, 45}, {1.5f, 2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEngine e;
    auto& root = e->create_object("Root");
    root.transform().set_local_position({10, 0, 0});
    root.add_component<Rigidbody>().is_kinematic = true;
    auto& parent = e->create_object("Parent", &root);
    parent.transform().set_local_position(c.position);
    parent.transform().set_local_euler_angles(c.euler);
    parent.transform().set_local_scale(c.scale);
    // Two boxes under one parent, so the second reuses what the first composed.
    std::vector<BoxCollider*> boxes;
    for (int i = 0; i < 2; ++i) {
      auto& kid = e->create_object("Kid" + std::to_string(i), &parent);
      kid.transform().set_local_position({1.f + i, 0.5f, -0.25f});
      auto& b = add_box(kid, {1, 2, 0.5f}, true);
      b.center = {0.25f, 0, 0};
      boxes.push_back(&b);
    }
    auto& probe = e->create_object("Probe");
    probe.add_component<Rigidbody>().use_gravity = false;
    add_box(probe, {0.02f, 0.02f, 0.02f}, false);
    auto& log = probe.add_component<ContactLog>();
    for (BoxCollider* b : boxes) {
      const Bounds w = b->bounds();  // by way of the transforms
      const Vec3 mid = w.center();
      for (float dx : {-0.03f, 0.03f}) {
        probe.transform().set_position({w.max.x + dx, mid.y, mid.z});
        log.seen.clear();
        e.run(1, 0.02);
        const bool inside = dx < 0;
        EXPECT_EQ(log.count("enter:" + b->game_object().name) + log.count("stay:" + b->game_object().name),
                  inside ? 1 : 0)
            << b->game_object().name << " at dx " << dx;
      }
    }
  }
}
