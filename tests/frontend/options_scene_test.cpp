// The options scene as shipped: the consent pop-up over it, the sliders, the language drop-down and the save
// button, each reaching the options holder, the mixer and the stored settings; the sound switch showing the sound.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_system.h"
#include "engine/ui/ui.h"
#include "options/option_mgr.h"
#include "test_engine.h"

namespace cadence {
namespace {

using options::OptionMgr;

// The object at a path of the scene, shown or not (the engine's find sees only active ones).
GameObject& object(testing::TestEngine& engine, std::string_view path) {
  const size_t slash = path.find('/');
  for (size_t i = 0; i < engine->scenes().scene_count(); ++i) {
    Scene* scene = engine->scenes().scene_at(i);
    for (size_t r = 0; r < scene->root_count(); ++r) {
      GameObject* root = scene->root(r);
      if (root->name != path.substr(0, slash)) continue;
      if (slash == std::string_view::npos) return *root;
      if (GameObject* o = root->find_child(path.substr(slash + 1))) return *o;
    }
  }
  throw std::runtime_error("no object " + std::string(path));
}

Vec2 centre_of(testing::TestEngine& engine, const char* path) {
  Rect r = object(engine, path).get_component<RectTransform>()->world_rect();
  return {r.x + r.width / 2, r.y + r.height / 2};
}

void click(testing::TestEngine& engine, const char* path) {
  const Vec2 at = centre_of(engine, path);
  engine->input().pointer_press(at);
  engine.run(1);
  engine->input().pointer_release(at);
  engine.run(1);
}

TEST(OptionsScene, ConsentThenLevelsLanguageAndSaveReachTheMixerAndTheStoredSettings) {
  testing::TestEngine engine;
  engine->app().set_system_locale("de_DE");
  std::string error;
  ASSERT_NE(engine->scenes().open(std::filesystem::path(CADENCE_CONTENT_DIR) / "scenes/Options.json",
                                  LoadMode::Single, &error),
            nullptr)
      << error;
  engine.run_seconds(0.6);
  GameObject* consent = &object(engine, "Canvas/Consent");
  ASSERT_TRUE(consent->active_self());
  EXPECT_EQ(engine->time().time_scale(), 0);
  click(engine, "Canvas/Consent/Agree");
  EXPECT_FALSE(consent->active_self());
  EXPECT_EQ(engine->time().time_scale(), 1);
  EXPECT_EQ(engine->settings().get_int("GDPRagree"), 1);

  OptionMgr& options = *OptionMgr::instance;
  object(engine, "Canvas/SoundPanel/MusicSlider").get_component<Slider>()->set_value(-40);
  object(engine, "Canvas/SoundPanel/SFXSlider").get_component<Slider>()->set_value(-12);
  float music = 0, sfx = 0;
  ASSERT_TRUE(options.masterMixer->get_float("Music", music));
  ASSERT_TRUE(options.masterMixer->get_float("SFX", sfx));
  EXPECT_EQ(music, -80);
  EXPECT_EQ(sfx, -12);
  // The effects track shows its level: the fill reaches 70 % of the way along, the handle stands at its end.
  const Rect track = object(engine, "Canvas/SoundPanel/SFXSlider").get_component<RectTransform>()->world_rect();
  const Rect fill = object(engine, "Canvas/SoundPanel/SFXSlider/Fill").get_component<RectTransform>()->world_rect();
  const Vec2 handle = centre_of(engine, "Canvas/SoundPanel/SFXSlider/Handle");
  EXPECT_FLOAT_EQ(fill.x, track.x);
  EXPECT_NEAR(fill.width, 0.7f * track.width, 0.01f);
  EXPECT_NEAR(handle.x, track.x + 0.7f * track.width, 0.01f);
  EXPECT_FLOAT_EQ(
      object(engine, "Canvas/SoundPanel/MusicSlider/Fill").get_component<RectTransform>()->world_rect().width, 0);

  click(engine, "Canvas/TabBar/Tab2");
  EXPECT_TRUE(object(engine, "Canvas/LanguagePanel").active_self());
  EXPECT_FALSE(object(engine, "Canvas/SoundPanel").active_self());
  object(engine, "Canvas/LanguagePanel/Dropdown").get_component<Dropdown>()->set_value(9);
  click(engine, "Canvas/TabBar/Tab1");
  click(engine, "Canvas/ControlsPanel/Layout2");
  EXPECT_EQ(options.Button, 2);
  EXPECT_TRUE(object(engine, "Canvas/ControlsPanel/Layout2/Chosen").active_self());
  EXPECT_FALSE(object(engine, "Canvas/ControlsPanel/Layout0/Chosen").active_self());
  EXPECT_EQ(engine->settings().get_int("SaveButton"), 0) << "applied, not stored, until saved";

  click(engine, "Canvas/Save");
  Settings stored(engine->settings().file(), nlohmann::json::object(), nullptr);
  EXPECT_EQ(stored.get_int("SaveButton"), 2);
  EXPECT_FLOAT_EQ(stored.get_float("SaveVolume"), -40);
  EXPECT_FLOAT_EQ(stored.get_float("SaveSFX"), -12);
  EXPECT_EQ(stored.get_int("Languagetrue"), 1);
  EXPECT_EQ(stored.get_int("LanguageChange"), 9);
  EXPECT_TRUE(engine.log().contains("option save command"));
  EXPECT_EQ(engine.log().count(LogLevel::Error), 0);
}

void open_options(testing::TestEngine& engine) {
  std::string error;
  ASSERT_NE(engine->scenes().open(std::filesystem::path(CADENCE_CONTENT_DIR) / "scenes/Options.json",
                                  LoadMode::Single, &error),
            nullptr)
      << error;
  engine.run(1);
}

// Which look of the sound switch shows: "On", "Off", or what is wrong with it.
std::string sound_switch_shows(testing::TestEngine& engine) {
  const bool on = object(engine, "Canvas/SoundPanel/Mute/On").active_in_hierarchy();
  const bool off = object(engine, "Canvas/SoundPanel/Mute/Off").active_in_hierarchy();
  return on == off ? (on ? "both" : "neither") : (on ? "On" : "Off");
}

TEST(OptionsScene, TheSoundSwitchShowsTheSoundAfterAClickAndWhenTheScreenIsOpenedAgain) {
  struct Case {
    float before, after;  // the game's sound volume before the click, and after
    const char *shown_before, *shown_after;
  };
  const Case cases[] = {{1, 0, "On", "Off"}, {0, 1, "Off", "On"}, {0.5f, 0, "On", "Off"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    testing::TestEngine engine;
    engine->app().set_system_locale("ko_KR");  // no consent pop-up over the screen
    engine->audio().set_listener_volume(c.before);
    open_options(engine);
    EXPECT_EQ(sound_switch_shows(engine), c.shown_before);
    click(engine, "Canvas/SoundPanel/Mute");
    EXPECT_EQ(engine->audio().listener_volume(), c.after);
    EXPECT_EQ(sound_switch_shows(engine), c.shown_after);
    EXPECT_TRUE(engine.log().contains("volumeChange"));
    // Back on the screen later, the switch still tells the sound as it is, not the look the scene starts with.
    open_options(engine);
    EXPECT_EQ(sound_switch_shows(engine), c.shown_after);
    EXPECT_EQ(engine.log().count(LogLevel::Error), 0);
  }
}

}  // namespace
}  // namespace cadence
