// The options holder: stored levels brought into the sliders' range and the muting bottom, one live copy, the
// eight keys written together, and the language switch that re-labels the open screen.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_mixer.h"
#include "options/localizing_manager.h"
#include "options/option_mgr.h"
#include "options/text_localize.h"
#include "test_engine.h"

namespace cadence {
using namespace cadence::options;
namespace {

// Checks how stored options reach the running game and how changes get back to the settings file.
// A small mixer built from JSON stands at the far end, so a test can compare the level kept in an
// option with the one sent to the sound. The options holder reads its keys on start, limits the
// levels, passes them to the mixer and hands a chosen language to the text table. One copy at a
// time is live, and a later one must not disturb what the first has applied. The drop-down tests
// go from the screen to the holder and on to the open labels.
Resource<AudioMixer> make_mixer() {
  std::string error;
  auto mixer = AudioMixer::from_json(
      nlohmann::json::parse(R"({"parameters": {"Music": 0, "SFX": 0},
        "groups": [{"name": "Master"}, {"name": "Music", "parent": "Master", "volume": "Music"},
                   {"name": "SFX", "parent": "Master", "volume": "SFX"}]})"),
      "Mixer.mixer.json", error);
  // Reports the parser's own message, since a broken mixer text would otherwise surface later as a
  // puzzling level.
  EXPECT_TRUE(mixer) << error;
  return Resource<AudioMixer>(mixer, "Mixer");
}

float level(const Resource<AudioMixer>& mixer, const char* parameter) {
  // A starting value far from the levels these tests expect, so it cannot pass for a real reading.
  // The check is an EXPECT because a gtest ASSERT cannot be used in a function that returns a
  // value.
  float db = 1234;
  EXPECT_TRUE(mixer->get_float(parameter, db)) << parameter;
  return db;
}

class OptionMgrTest : public ::testing::Test {
 protected:
  testing::TestEngine engine{std::string(CADENCE_TEST_DATA_DIR)};
  Resource<AudioMixer> mixer = make_mixer();

  OptionMgr& make_options(const char* name = "OptionMgr") {
    GameObject& o = engine->create_object(name);
    // Inactive while the mixer is handed over, so the component wakes with it in place and its
    // start can send the levels.
    o.set_active(false);
    auto& options = o.add_component<OptionMgr>();
    options.masterMixer = mixer;
    o.set_active(true);
    engine.run(1);
    return options;
  }
};

TEST_F(OptionMgrTest, AFreshInstallPlaysAtZeroDecibelsWithTheFirstLayoutAndTheDeviceLanguage) {
  engine->app().set_system_locale("th_TH");
  // Moved away from 0 first; otherwise the zero read later could simply be the mixer's own
  // starting value.
  mixer->set_float("Music", -20);
  OptionMgr& options = make_options();
  EXPECT_EQ(options.Music, 0);
  EXPECT_EQ(options.SFX, 0);
  EXPECT_EQ(options.Button, 0);
  EXPECT_EQ(options.Background, 0);
  EXPECT_FALSE(options.LanguageBool);
  EXPECT_EQ(level(mixer, "Music"), 0);
  EXPECT_EQ(level(mixer, "SFX"), 0);
  EXPECT_EQ(engine->time().target_frame_rate(), 60);
  EXPECT_EQ(LocalizingManager::Instance().GetValue("12"), "สิบสอง (ใหม่)");
  EXPECT_EQ(options.game_object().scene(), &engine->scenes().survivors());
}

TEST_F(OptionMgrTest, StoredLevelsComeBackInsideTheSlidersAndTheBottomMutes) {
  struct Case {
    float stored, field, sent;
  };
  // The field is held between -40 and 0, and a field at -40 is sent as -80 to mute. So -100
  // becomes -40 and goes out as -80, 12 becomes 0, and -39.9, just above the bottom, goes out
  // unchanged.
  const Case cases[] = {{-40, -40, -80}, {-39.9f, -39.9f, -39.9f}, {-100, -40, -80}, {12, 0, 0}, {-6, -6, -6}};
  OptionMgr& options = make_options();
  for (const Case& c : cases) {
    engine->settings().set_float("SaveVolume", c.stored);
    engine->settings().set_float("SaveSFX", c.stored);
    options.start();  // the same reading a new run makes
    EXPECT_FLOAT_EQ(options.Music, c.field) << c.stored;
    EXPECT_FLOAT_EQ(options.SFX, c.field) << c.stored;
    EXPECT_FLOAT_EQ(level(mixer, "Music"), c.sent) << c.stored;
    EXPECT_FLOAT_EQ(level(mixer, "SFX"), c.sent) << c.stored;
  }
}

TEST_F(OptionMgrTest, ASecondCopyLeavesTheAppliedUnsavedOptionsAlone) {
  engine->settings().set_float("SaveVolume", -3);
  OptionMgr& first = make_options();
  // Applied but not saved: the settings still hold -3 while the mixer plays at -25. If the second
  // copy applied what it read, the level would jump back to -3.
  first.Music = -25;
  first.VolumeChange();
  first.Button = 2;
  OptionMgr& second = make_options("OptionMgr (scene copy)");
  EXPECT_EQ(OptionMgr::instance.get(), &first);
  EXPECT_FALSE(second.live());
  // A copy that is not live stays in its own scene and is not moved among the survivors.
  EXPECT_NE(second.game_object().scene(), &engine->scenes().survivors());
  EXPECT_EQ(first.Music, -25);
  EXPECT_EQ(first.Button, 2);
  EXPECT_EQ(level(mixer, "Music"), -25);
}

TEST_F(OptionMgrTest, SavingWritesTheEightKeysTogether) {
  OptionMgr& options = make_options();
  options.Button = 2;
  options.Background = 1;
  options.Music = -12.5f;
  options.SFX = -40;
  options.LanguageBool = true;
  options.LanguageInt = 9;
  options.GDPRuser = true;
  options.GDPRagree = false;
  options.SaveOption();
  EXPECT_TRUE(engine.log().contains("optionSaved"));
  // A second settings object on the same file sees what was written there, not what the engine
  // holds in memory.
  Settings stored(engine->settings().file(), nlohmann::json::object(), nullptr);
  EXPECT_EQ(stored.get_int("SaveButton"), 2);
  EXPECT_EQ(stored.get_int("SaveBackground"), 1);
  EXPECT_FLOAT_EQ(stored.get_float("SaveVolume"), -12.5f);
  EXPECT_FLOAT_EQ(stored.get_float("SaveSFX"), -40);
  EXPECT_EQ(stored.get_int("Languagetrue"), 1);
  EXPECT_EQ(stored.get_int("LanguageChange"), 9);
  EXPECT_EQ(stored.get_int("GDPRuser"), 1);
  EXPECT_EQ(stored.get_int("GDPRagree"), 0);
  // The value 0 alone could also be the answer for a missing key, so the key's presence is checked
  // separately.
  EXPECT_TRUE(stored.has_key("GDPRagree"));

  // The next run reads them back.
  options.Button = 0;
  options.LanguageInt = 0;
  // Two fields were set to 0 above, so the 2 and the 9 that follow must come from the stored keys.
  options.start();
  EXPECT_EQ(options.Button, 2);
  EXPECT_EQ(options.LanguageInt, 9);
}

TEST_F(OptionMgrTest, TheLanguageSwitchRelabelsTheOpenScreenAndGovernsLaterLookups) {
  engine->app().set_system_locale("ko_KR");
  make_options();
  GameObject& label = engine->create_object("Label");
  label.set_active(false);
  Text& text = label.add_component<Text>();
  label.add_component<TextLocalize>()._ID = "305";
  label.set_active(true);
  EXPECT_EQ(text.text, "삼백오");

  GameObject& screen = engine->create_object("Options");
  auto& dropdown = screen.add_component<Dropdown>();
  // One entry for each of the fifteen languages, so the drop-down can hold any valid language
  // index.
  std::vector<std::string> names(15, "language");
  dropdown.add_options(names);
  auto& options_screen = screen.add_component<OptionSwitch>();
  options_screen.thedropdown = &dropdown;
  engine.run(1);
  // Set without notice so that the handler runs once, from the direct call below. That call passes
  // 0 while the drop-down stands at 1, and the result is 1: the choice is taken from the
  // drop-down, not from the argument.
  dropdown.set_value_without_notify(1);  // English
  options_screen.LanguageList(0);
  EXPECT_EQ(text.text, "three hundred and five");
  EXPECT_EQ(LocalizingManager::Instance().GetValue("305"), "three hundred and five");
  EXPECT_TRUE(OptionMgr::instance->LanguageBool);
  EXPECT_EQ(OptionMgr::instance->LanguageInt, 1);
}

// The options screen's drop-down names the language the texts are in: the chosen one, else the device's.
TEST(OptionMgrLanguage, TheDropDownShowsTheChosenLanguageElseTheDevicesOne) {
  struct Case {
    const char* locale;
    int chosen, stored, shown;
  };
  // Columns are the locale, whether a choice was made, the stored index and the entry shown.
  // Without a choice the stored 3 is ignored and Korean shows entry 0; with one, 9 wins over the
  // German device. The last case shows that a stored 0 is a real choice, not a missing one.
  const Case cases[] = {
      {"de_DE", 0, 0, 5}, {"nl_NL", 0, 0, 1}, {"ko_KR", 0, 3, 0}, {"de_DE", 1, 9, 9}, {"de_DE", 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.locale << " chosen " << c.chosen << " stored " << c.stored);
    testing::TestEngine engine{std::string(CADENCE_TEST_DATA_DIR)};
    engine->app().set_system_locale(c.locale);
    engine->settings().set_int("Languagetrue", c.chosen);
    engine->settings().set_int("LanguageChange", c.stored);
    engine->create_object("OptionMgr").add_component<OptionMgr>();
    GameObject& screen = engine->create_object("Options");
    auto& dropdown = screen.add_component<Dropdown>();
    dropdown.add_options(std::vector<std::string>(15, "language"));
    screen.add_component<OptionSwitch>().thedropdown = &dropdown;
    engine.run(2);
    EXPECT_EQ(dropdown.value(), c.shown);
    // Filling in the drop-down must not write back: for German without a choice it shows 5 while
    // the stored index stays 0.
    EXPECT_EQ(OptionMgr::instance->LanguageInt, c.stored) << "showing is not choosing";
  }
}

TEST(OptionMgrLanguage, AStoredChoiceGovernsTheTableAndAnIndexOutsideTheFifteenChangesNothing) {
  struct Case {
    int chosen, stored;
    const char* text;
  };
  // Valid indices run from 0 to 14, so 20 and -1 leave the Korean device language in force even
  // though a choice is marked. The 9 counts when the choice is marked and is ignored when it is
  // not.
  const Case cases[] = {{1, 1, "twelve"}, {0, 9, "열둘"}, {1, 20, "열둘"}, {1, -1, "열둘"}, {1, 9, "สิบสอง (ใหม่)"}};
  for (const Case& c : cases) {
    testing::TestEngine engine{std::string(CADENCE_TEST_DATA_DIR)};
    engine->app().set_system_locale("ko_KR");
    engine->settings().set_int("Languagetrue", c.chosen);
    engine->settings().set_int("LanguageChange", c.stored);
    engine->create_object("OptionMgr").add_component<OptionMgr>();
    engine.run(1);
    EXPECT_EQ(LocalizingManager::Instance().GetValue("12"), c.text) << c.chosen << " " << c.stored;
  }
}

}  // namespace
}  // namespace cadence
