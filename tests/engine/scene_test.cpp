// Scenes: the build list, replacing and additive loads, objects that survive loads, background loads with held
// activation, unloading, finding objects across scenes, and copies of templates.
#include <gtest/gtest.h>

#include <algorithm>

#include "test_engine.h"

using namespace cadence;
using cadence::testing::TestEngine;

namespace {

std::vector<std::string> g_events;

// Says when it wakes and goes, by the label its scene gives it.
class SceneProbe : public Component {
 public:
  static void reflect(Reflect<SceneProbe>& r) { r.name("SceneProbe").field("label", &SceneProbe::label); }
  std::string label;
  int updates = 0;
  void awake() override { g_events.push_back(label + ".awake"); }
  void update() override { ++updates; }
  void on_destroy() override { g_events.push_back(label + ".on_destroy"); }
};

class Health : public Component {
 public:
  static void reflect(Reflect<Health>& r) {
    r.name("Health").field("hp", &Health::hp).field("armour", &Health::armour).field("body", &Health::body);
  }
  int hp = 1;
  int armour = 0;
  Ref<GameObject> body;
};

// Scene files name types that must be registered before they are read.
struct Registered {
  Registered() {
    TypeRegistry::global().ensure<SceneProbe>();
    TypeRegistry::global().ensure<Health>();
  }
};
const Registered registered;

Routine count_frames(int* n) {
  for (;;) {
    co_await next_frame();
    ++*n;
  }
}

std::string scene_name(Engine& e) { return e.scenes().active_scene() ? e.scenes().active_scene()->name() : "(none)"; }

std::vector<std::string> scene_names(Engine& e) {
  std::vector<std::string> out;
  for (Scene* s : e.scenes().all_scenes()) out.push_back(s->name());
  return out;
}

}  // namespace

TEST(Scene, LoadsByBuildIndexAndByNameAtTheEndOfTheFrame) {
  TestEngine e(CADENCE_TEST_DATA_DIR);
  ASSERT_EQ(e->scenes().build_count(), 3u);
  EXPECT_EQ(e->scenes().build_name(1), "stage");
  EXPECT_EQ(e->scenes().build_index_of("extras"), 2);

  ASSERT_TRUE(e->scenes().load(0));
  EXPECT_EQ(e->find("TitleCamera"), nullptr);  // nothing happens before the frame ends
  g_events.clear();
  e.run(1);
  EXPECT_EQ(scene_name(*e), "title");
  EXPECT_EQ(e->scenes().active_scene()->build_index(), 0);
  ASSERT_NE(e->find("TitleCamera"), nullptr);
  // The inactive object's component sleeps until its object is first active.
  EXPECT_EQ(g_events, (std::vector<std::string>{"title.awake"}));

  ASSERT_TRUE(e->scenes().load("stage"));
  Ref<GameObject> camera = e->find("TitleCamera");
  g_events.clear();
  e->step(1.0 / 60);
  EXPECT_FALSE(camera);
  EXPECT_EQ(scene_names(*e), (std::vector<std::string>{"stage"}));
  EXPECT_EQ(e->scenes().active_scene()->build_index(), 1);
  EXPECT_NE(e->find("GameSystem"), nullptr);
  EXPECT_EQ(g_events, (std::vector<std::string>{"title.on_destroy", "stage.awake"}));

  EXPECT_FALSE(e->scenes().load(3));
  EXPECT_TRUE(e.log().contains("no scene with build index 3", LogLevel::Error));
  EXPECT_FALSE(e->scenes().load("Title"));  // names are exact
  EXPECT_TRUE(e.log().contains("no scene named 'Title' in the build list", LogLevel::Error));
  e.run(1);
  EXPECT_EQ(scene_names(*e), (std::vector<std::string>{"stage"}));
}

TEST(Scene, ReplacingAdditiveAndSurvivingLoads) {
  TestEngine e(CADENCE_TEST_DATA_DIR);
  e->scenes().load("title");
  e.run(1);
  // A holder of state between scenes, marked through one of its children.
  auto& keeper = e->create_object("Keeper");
  auto& keeper_child = e->create_object("Inner", &keeper);
  auto& keeper_probe = keeper.add_component<SceneProbe>();
  keeper_probe.label = "keeper";
  int keeper_frames = 0;
  keeper_probe.start_routine(count_frames(&keeper_frames));
  e->scenes().dont_destroy_on_load(keeper_child);
  EXPECT_EQ(keeper.scene(), &e->scenes().survivors());

  e->scenes().load("extras", LoadMode::Additive);
  e.run(1);
  EXPECT_EQ(scene_names(*e), (std::vector<std::string>{"title", "extras", "DontDestroyOnLoad"}));
  EXPECT_EQ(scene_name(*e), "title");  // an additive load leaves the active scene as it was
  EXPECT_NE(e->find("TitleCamera"), nullptr);
  EXPECT_NE(e->find("Extra"), nullptr);

  g_events.clear();
  e->scenes().load("stage");
  e.run(1);
  EXPECT_EQ(scene_names(*e), (std::vector<std::string>{"stage", "DontDestroyOnLoad"}));
  EXPECT_EQ(scene_name(*e), "stage");
  EXPECT_EQ(e->find("Extra"), nullptr);
  EXPECT_EQ(e->find("Keeper/Inner"), &keeper_child);
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "keeper.awake"), 0);
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "keeper.on_destroy"), 0);
  EXPECT_EQ(keeper_frames, 2);  // its routine went on through both loads
  EXPECT_EQ(keeper_probe.updates, 2);

  // Objects made after the load go to the new active scene.
  EXPECT_EQ(e->create_object("late").scene(), e->scenes().active_scene());
}

TEST(Scene, BackgroundLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
  TestEngine e(CADENCE_TEST_DATA_DIR);
  e->scenes().load("title");
  e.run(1);
  auto op = e->scenes().load_async("stage");
  op->allow_activation = false;
  EXPECT_EQ(op->progress(), 0.f);
  EXPECT_FALSE(op->is_done());
  e.run(5);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->is_done());
  EXPECT_EQ(op->scene(), nullptr);
  EXPECT_EQ(scene_name(*e), "title");
  EXPECT_EQ(e->find("GameSystem"), nullptr);  // built, but not part of the game yet
  EXPECT_NE(e->find("TitleCamera"), nullptr);

  op->allow_activation = true;
  e.run(1);
  EXPECT_TRUE(op->is_done());
  EXPECT_FLOAT_EQ(op->progress(), 1.f);
  ASSERT_NE(op->scene(), nullptr);
  EXPECT_EQ(op->scene(), e->scenes().active_scene());
  EXPECT_EQ(scene_names(*e), (std::vector<std::string>{"stage"}));
  EXPECT_TRUE(op->error().empty());

  auto missing = e->scenes().load_async("nowhere");
  EXPECT_TRUE(missing->is_done());
  EXPECT_FALSE(missing->error().empty());
  EXPECT_EQ(missing->scene(), nullptr);
}

TEST(Scene, BackgroundLoadProgressRisesOverTheConfiguredFrames) {
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    TestEngine e(CADENCE_TEST_DATA_DIR);
    e->settings().set_int("SceneLoadFrames", 4);
    e->scenes().load("title");
    e.run(1);
    auto op = e->scenes().load_async("stage");
    op->allow_activation = allowed;
    for (float expected : {0.225f, 0.45f, 0.675f}) {
      e.run(1);
      EXPECT_NEAR(op->progress(), expected, 1e-6);
    }
    EXPECT_FALSE(op->is_done());
    EXPECT_EQ(scene_name(*e), "title");
    e.run(1);
    // The fourth frame reaches 0.9: activation follows at once when it is allowed, and waits when it is not.
    EXPECT_EQ(op->is_done(), allowed);
    EXPECT_EQ(scene_name(*e), allowed ? "stage" : "title");
    EXPECT_FLOAT_EQ(op->progress(), allowed ? 1.f : 0.9f);
  }
}

TEST(Scene, UnloadingAtTheEndOfTheFrameAndNeverTheLastScene) {
  TestEngine e(CADENCE_TEST_DATA_DIR);
  e->scenes().load("title");
  e->scenes().load("extras", LoadMode::Additive);
  e.run(1);
  Scene* title = e->scenes().find("title");
  Scene* extras = e->scenes().find("extras");
  ASSERT_TRUE(title && extras);
  ASSERT_TRUE(e->scenes().set_active_scene(*extras));
  EXPECT_EQ(e->create_object("made").scene(), extras);

  ASSERT_TRUE(e->scenes().unload(*extras));
  EXPECT_NE(e->find("Extra"), nullptr);
  e.run(1);
  EXPECT_EQ(e->find("Extra"), nullptr);
  EXPECT_EQ(e->find("made"), nullptr);
  EXPECT_EQ(scene_names(*e), (std::vector<std::string>{"title"}));
  EXPECT_EQ(scene_name(*e), "title");  // the active scene went with it; the one left takes over

  EXPECT_FALSE(e->scenes().unload(*title));
  EXPECT_TRUE(e.log().contains("the last loaded scene 'title' cannot be unloaded", LogLevel::Warning));
  e.run(1);
  EXPECT_NE(e->find("TitleCamera"), nullptr);
}

TEST(Scene, FindingAcrossLoadedScenesByNamePathTagAndType) {
  TestEngine e(CADENCE_TEST_DATA_DIR);
  e->scenes().load("title");
  e->scenes().load("extras", LoadMode::Additive);
  e.run(1);
  auto& keeper = e->create_object("Keeper");
  keeper.tag = "Keeper";
  e->scenes().dont_destroy_on_load(keeper);

  struct Case {
    const char* query;
    GameObject* (*find)(Engine& e, const char* query);
    const char* path;  // "" when nothing is found
  };
  auto by_name = [](Engine& e, const char* q) { return e.find(q); };
  auto by_tag = [](Engine& e, const char* q) { return e.find_with_tag(q); };
  const Case cases[] = {
      {"Start", by_name, "Menu/Start"},
      {"Menu/Start", by_name, "Menu/Start"},
      {"Extra", by_name, "Extra"},    // in the additive scene
      {"Keeper", by_name, "Keeper"},  // among the survivors
      {"Locked", by_name, ""},        // inactive objects are not found by name
      {"Menu/Locked", by_name, ""},
      {"Start/Menu", by_name, ""},
      {"Menu/Nothing", by_name, ""},
      {"Enemy", by_tag, "Extra"},
      {"Keeper", by_tag, "Keeper"},
      {"Missing", by_tag, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    GameObject* o = c.find(*e, c.query);
    EXPECT_EQ(o ? o->path() : "", c.path);
  }

  auto buttons = e->find_all_with_tag("Button");
  ASSERT_EQ(buttons.size(), 1u);  // the inactive one is left out
  EXPECT_EQ(buttons[0]->path(), "Menu/Start");

  auto labels = [](const std::vector<SceneProbe*>& probes) {
    std::vector<std::string> out;
    for (auto* p : probes) out.push_back(p->label);
    return out;
  };
  EXPECT_EQ(labels(e->find_objects_of_type<SceneProbe>()), (std::vector<std::string>{"title", "extra"}));
  EXPECT_EQ(labels(e->find_objects_of_type<SceneProbe>(true)), (std::vector<std::string>{"title", "locked", "extra"}));
  e->find("TitleCamera")->set_active(false);
  ASSERT_NE(e->find_object_of_type<SceneProbe>(), nullptr);
  EXPECT_EQ(e->find_object_of_type<SceneProbe>()->label, "extra");
  EXPECT_EQ(e->find_object_of_type<SceneProbe>(true)->label, "title");
}

// A story save loads the story scene beside itself: each copy's lookups must stay in that copy.
TEST(Scene, FindingWithinOneSceneKeepsTwoCopiesOfASceneApart) {
  TestEngine e(CADENCE_TEST_DATA_DIR);
  e->scenes().load("title");
  e->scenes().load("title", LoadMode::Additive);
  e.run(1);
  ASSERT_EQ(e->scenes().scene_count(), 2u);
  Scene& first = *e->scenes().scene_at(0);
  Scene& second = *e->scenes().scene_at(1);
  for (Scene* s : {&first, &second}) {
    GameObject* start = s->find("Menu/Start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->scene(), s);
    ASSERT_NE(s->find("TitleCamera"), nullptr);
    EXPECT_EQ(s->find("TitleCamera")->scene(), s);
    SceneProbe* probe = s->find_object_of_type<SceneProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->game_object().scene(), s);
    EXPECT_EQ(s->find("Menu/Locked"), nullptr);  // inactive, as across scenes
    EXPECT_EQ(s->find("Start"), nullptr);        // a plain name is a root's
  }
  EXPECT_NE(first.find("Menu/Start"), second.find("Menu/Start"));
  EXPECT_EQ(second.find_objects_of_type<SceneProbe>(true).size(), 2u);  // its own title and locked probes only
  EXPECT_EQ(first.find_object_of_type<Health>(), nullptr);
}

TEST(Scene, TemplatesMakeIndependentCopiesWithTheirOwnReferencesAndOverrides) {
  TestEngine e(CADENCE_TEST_DATA_DIR);
  e->scenes().load("stage");
  e.run(1);

  // Placed in the scene file: one with a name, a position and an override, one as the template has it.
  GameObject* boss = e->find("Boss");
  GameObject* plain = e->find("Enemy");
  ASSERT_TRUE(boss && plain);
  auto* boss_health = boss->get_component<Health>();
  auto* plain_health = plain->get_component<Health>();
  ASSERT_TRUE(boss_health && plain_health);
  EXPECT_EQ(boss->get_components<Health>().size(), 1u);  // the override sets the template's component
  EXPECT_EQ(boss_health->hp, 50);
  EXPECT_EQ(boss_health->armour, 2);
  EXPECT_EQ(plain_health->hp, 10);
  EXPECT_EQ(boss->tag, "Enemy");
  EXPECT_EQ(boss->transform().position(), (Vec3{5, 0, 0}));
  EXPECT_EQ(plain->transform().position(), (Vec3{0, 1, 0}));
  EXPECT_TRUE(boss_health->body == boss->find_child("Body"));
  EXPECT_TRUE(plain_health->body == plain->find_child("Body"));

  // Made at run time, under a parent and at a place.
  auto enemy = e->resources().load<Template>("Enemy");
  ASSERT_TRUE(enemy);
  auto& wave = e->create_object("Wave");
  wave.transform().set_position({100, 0, 0});
  GameObject* a = e->instantiate(*enemy, &wave);
  GameObject* b = e->instantiate(*enemy, Vec3{0, 0, 7}, Quat{}, &wave);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->parent(), &wave);
  EXPECT_EQ(a->transform().position(), (Vec3{100, 1, 0}));  // the template's place, inside its parent
  EXPECT_EQ(b->transform().position(), (Vec3{0, 0, 7}));
  auto* ha = a->get_component<Health>();
  auto* hb = b->get_component<Health>();
  EXPECT_TRUE(ha->body == a->find_child("Body"));
  EXPECT_TRUE(hb->body == b->find_child("Body"));
  ha->hp = 1;
  EXPECT_EQ(hb->hp, 10);
  EXPECT_TRUE(a->active_in_hierarchy());
}
