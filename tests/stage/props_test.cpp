// Stage props and cameras: the portal's follow-up story, pooled pop-ups returning themselves, the view fitted to
// the screen's shape, the obstacles dressed for the background on show.
#include <gtest/gtest.h>

#include "engine/render/sprite_renderer.h"
#include "options/option_mgr.h"
#include "stage/camera_finale.h"
#include "stage/character_info.h"
#include "stage/pool/object_pooling.h"
#include "stage/props.h"
#include "stage_fixture.h"

using namespace cadence;
using namespace cadence::stage;
using namespace cadence::player;
using cadence::stage::testing::StageFixture;

TEST(Props, PortalSetsTheFollowUpStoryOfTheCurrentCharacter) {
  struct Case {
    Character character;
    int story;  // 0: left as it was
  };
  for (const Case c : {Case{Character::Chara_1, 101}, Case{Character::Chara_3, 103}, Case{Character::Chara_5, 102},
                       Case{Character::Chara_6, 103}, Case{Character::Chara_7, 101}, Case{Character::Chara_8, 102},
                       Case{Character::Chara_9, 103}, Case{Character::None, 0}, Case{static_cast<Character>(9), 0}}) {
    SCOPED_TRACE(static_cast<int>(c.character));
    StageFixture s;
    CharaMgr::instance->ChooseStory = 0;
    UserDataManager::Instance().User().CurrentCharacter = c.character;
    s.e->create_object("Portal").add_component<Portal>();
    s.run(1);
    EXPECT_EQ(CharaMgr::instance->ChooseStory, c.story);
  }
}

TEST(Props, APopUpReturnsToThePoolAfterItsDelayCountedAfreshEachTime) {
  StageFixture s;
  GameObject* pop = ObjectPooling::Create("Cool");
  ASSERT_TRUE(pop);
  const float delay = pop->get_component<DestroyObject>()->delay;
  s.run_seconds(delay - 0.1);
  EXPECT_TRUE(pop->active_self());
  s.run_seconds(0.2);
  EXPECT_FALSE(pop->active_self());  // back on its stack
  EXPECT_EQ(ObjectPooling::Create("Cool"), pop);
  s.run_seconds(delay - 0.1);
  EXPECT_TRUE(pop->active_self());
}

TEST(Props, TheGameViewKeepsBetweenTwoAspectRatios) {
  struct Case {
    int width, height;
    Rect viewport;
    float resolution;
  };
  const float wide = 2.22223f / (2560.f / 1080.f);
  const Case cases[] = {
      {2400, 1080, {0, 0, 1, 1}, 1080.f / 2400 + 1.3f},
      {2560, 1080, {(1 - wide) * 0.5f, 0, wide, 1}, 1080.f / 2560 + 1.3f},
      {1024, 768, {0, 0.125f, 1, 0.75f}, 2.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    StageFixture s;
    s.e->app().screen_width = c.width;
    s.e->app().screen_height = c.height;
    auto* fit = s.e->find_object_of_type<Gamecamera>();
    ASSERT_TRUE(fit);
    fit->cam->viewport_rect = {0, 0, 1, 1};
    fit->start();
    const Rect& v = fit->cam->viewport_rect;
    EXPECT_NEAR(v.x, c.viewport.x, 1e-5);
    EXPECT_NEAR(v.y, c.viewport.y, 1e-5);
    EXPECT_NEAR(v.width, c.viewport.width, 1e-5);
    EXPECT_NEAR(v.height, c.viewport.height, 1e-5);
    EXPECT_NEAR(s.state().resolution, c.resolution, 1e-5);
  }
}

TEST(Props, AResizedWindowFitsTheGameViewAgainFromItsFirstViewport) {
  StageFixture s;
  auto* fit = s.e->find_object_of_type<Gamecamera>();
  ASSERT_TRUE(fit);
  struct Step {
    int width, height;
    Rect viewport;
  };
  // Narrow, back to the reference shape, then wide: each fit starts from the viewport at start, never the last one.
  const Step steps[] = {{1024, 768, {0, 0.125f, 1, 0.75f}},
                        {1920, 1080, {0, 0, 1, 1}},
                        {2560, 1080, {(1 - 2.22223f / (2560.f / 1080.f)) * 0.5f, 0, 2.22223f / (2560.f / 1080.f), 1}}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.width);
    s.e->app().screen_width = step.width;
    s.e->app().screen_height = step.height;
    s.run(1);
    const Rect& v = fit->cam->viewport_rect;
    EXPECT_NEAR(v.x, step.viewport.x, 1e-5);
    EXPECT_NEAR(v.y, step.viewport.y, 1e-5);
    EXPECT_NEAR(v.width, step.viewport.width, 1e-5);
    EXPECT_NEAR(v.height, step.viewport.height, 1e-5);
    EXPECT_NEAR(s.state().resolution, static_cast<float>(step.height) / static_cast<float>(step.width) + 1.3f, 1e-5);
  }
}

// The HUD's hearts: as many as the character's life at the start of the run, each full until that life is lost,
// and a life pickup (999) fills the row without growing it.
TEST(Props, LifeHeartsShowTheLifeLeftOutOfTheLifeTheRunStartedWith) {
  cadence::testing::TestEngine e;
  auto full = std::make_shared<Sprite>(), empty = std::make_shared<Sprite>();
  GameObject& row = e->create_object("Life");
  auto& hearts = row.add_component<LifeHearts>();
  hearts.full = Resource<Sprite>(full, "HUD/Heart");
  hearts.empty = Resource<Sprite>(empty, "HUD/HeartEmpty");
  std::vector<Image*> slots;
  for (int i = 0; i < 6; ++i) {
    GameObject& h = e->create_object("Heart");
    ASSERT_TRUE(h.set_parent(&row));
    slots.push_back(&h.add_component<Image>());
    hearts.hearts.push_back(Ref<Image>(*slots.back()));
  }
  e.run(1);  // no character yet: nothing changes
  EXPECT_TRUE(slots[5]->game_object().active_self());
  auto& info = e->create_object("CharacterInfo").add_component<CharacterInfo>();
  info.Life = 4;
  e.run(1);
  auto row_shows = [&] {
    std::string shown;
    for (Image* h : slots)
      shown += !h->game_object().active_self() ? '-' : h->sprite.name() == "Heart" ? 'O' : 'x';
    return shown;
  };
  EXPECT_EQ(row_shows(), "OOOO--");
  info.Life = 1;
  e.run(1);
  EXPECT_EQ(row_shows(), "Oxxx--");
  info.Life = 0;
  e.run(1);
  EXPECT_EQ(row_shows(), "xxxx--");
  info.Life = 999;
  e.run(1);
  EXPECT_EQ(row_shows(), "OOOO--");
}

// Each song's background brings its own enemy, trap and wall: the stage shows that background, and every obstacle
// of the level runs its kind's animator for it, already in its first state and showing that design's drawings.
// The options' background mode 1 puts every song on the first background, its obstacles with it.
TEST(Props, EachBackgroundsLevelDressesItsObstaclesInThatBackgroundsDesigns) {
  struct Case {
    int stage;
    int mode;  // the options' background mode; -1: no options holder
    int song_background;
    int shown;
    const char* look;
  };
  for (const Case c : {Case{0, -1, 0, 0, "Town"}, Case{2, -1, 1, 1, "Pier"}, Case{4, 0, 1, 1, "Pier"},
                       Case{1, -1, 2, 2, "City"}, Case{3, 0, 2, 2, "City"}, Case{3, 1, 2, 0, "Town"},
                       Case{2, 1, 1, 0, "Town"}}) {
    SCOPED_TRACE(::testing::Message() << "stage " << c.stage << " mode " << c.mode);
    StageFixture s(c.stage, 0, [&](cadence::testing::TestEngine& e) {
      if (c.mode < 0) return;
      e->settings().set_int("SaveBackground", c.mode);  // stored by the options screen
      e->create_object("Options").add_component<cadence::options::OptionMgr>();
    });
    s.run(1);
    EXPECT_EQ(CharaMgr::instance->Background, c.song_background);
    for (int b = 0; b < 3; ++b) {
      GameObject* layer = s.e->find("Background")->find_child("BG" + std::to_string(b));
      ASSERT_TRUE(layer);
      EXPECT_EQ(layer->active_self(), b == c.shown) << b;
    }
    struct Kind {
      const char* name;
      const char* first_state;
      size_t count;
    };
    Kind kinds[] = {{"Enemy", "enemyidle", 0}, {"Trap", "dodgeidle", 0}, {"Wall", "wallidle", 0}};
    for (Animator* a : s.e->find("LevelMaker")->get_components_in_children<Animator>()) {
      for (Kind& k : kinds) {
        const std::string controller = a->controller().path();
        if (controller.rfind(std::string("Animators/") + k.name + "_", 0) != 0) continue;
        ++k.count;
        EXPECT_EQ(controller, std::string("Animators/") + k.name + "_" + c.look);
        EXPECT_TRUE(a->current_state().is_name(k.first_state)) << a->current_state().name;
        const auto* r = a->game_object().get_component<SpriteRenderer>();
        ASSERT_TRUE(r && r->sprite);
        EXPECT_EQ(r->sprite.path().rfind(std::string("Sprites/Stage/") + c.look + "/" + k.name + "_", 0), 0u)
            << r->sprite.path();
      }
    }
    for (const Kind& k : kinds) EXPECT_GT(k.count, 0u) << k.name;
  }
}

// A background index the obstacle has no design for (a new background, a damaged song) takes the first design,
// as the background itself falls back to the first picture.
TEST(Props, ABackgroundPastTheDesignsTakesTheFirst) {
  for (int background : {-1, 3, 40}) {
    SCOPED_TRACE(background);
    StageFixture s;
    CharaMgr::instance->Background = background;
    auto prefab = s.e->resources().load<Template>("Stage/Wall");
    ASSERT_TRUE(prefab);
    GameObject* wall = s.e->instantiate(*prefab, {20, 0, 0}, Quat{}, s.e->find("LevelMaker"));
    // dressed as another design before it starts, so only the fallback can bring the first one back
    wall->get_component<Animator>()->set_controller(s.e->resources().load<AnimatorController>("Animators/Wall_City"));
    s.run(1);
    EXPECT_EQ(wall->get_component<Animator>()->controller().path(), "Animators/Wall_Town");
  }
}
