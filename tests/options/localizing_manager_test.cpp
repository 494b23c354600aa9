// The game's text table at run time: the singleton, the device language and its fallback, the
// repeated-identifier warning.
#include <gtest/gtest.h>

#include "engine/ui/font_fallback.h"
#include "options/localizing_manager.h"
#include "options/text_localize.h"
#include "test_engine.h"

namespace cadence {
using namespace cadence::options;
namespace {

using formats::SystemLanguage;

// Follows the text table from loading to the words on a label. The manager is made on first use,
// reads its table from the test data folder and lives among the objects that survive scene loads.
// A lookup takes the device locale of that moment, falls back to English for a language the table
// does not carry, and leaves the result in the manager's language field. Other tests point the
// engine at a folder without a table or with a damaged row, where lookups give empty text and the
// log tells why. A language chosen by the player goes before the device's.
class LocalizingManagerTest : public ::testing::Test {
 protected:
  testing::TestEngine engine{std::string(CADENCE_TEST_DATA_DIR)};
};

TEST_F(LocalizingManagerTest, InstanceMakesOneManagerThatLoadsTheTableAndSurvivesLoads) {
  LocalizingManager& manager = LocalizingManager::Instance();
  EXPECT_EQ(manager.game_object().name, "LocalizingManager");
  EXPECT_EQ(manager.game_object().scene(), &engine->scenes().survivors());
  EXPECT_EQ(&LocalizingManager::Instance(), &manager);
  EXPECT_EQ(manager._data.Data.size(), 3u);
  // The test table holds the identifier 12 more than once; this is reported as a warning and does
  // not stop the load.
  EXPECT_TRUE(engine.log().contains("SameKey : 12", LogLevel::Warning));
}

TEST_F(LocalizingManagerTest, ASecondManagerDestroysItsOwnObject) {
  LocalizingManager& first = LocalizingManager::Instance();
  GameObject& other = engine->create_object("Other");
  // The reference turns false once its object is destroyed, so it can be tested after the frame
  // where a plain reference could not.
  Ref<GameObject> other_ref = &other;
  other.add_component<LocalizingManager>();
  engine.run(1);
  EXPECT_FALSE(other_ref);
  // The first manager stays the registered one although a second was added after it.
  EXPECT_EQ(&LocalizingManager::Instance(), &first);
  EXPECT_EQ(engine.log().count("SameKey : 12"), 2);  // the registered one parsed its table again
}

TEST_F(LocalizingManagerTest, LookupsFollowTheDeviceLanguageWithEnglishForTheRest) {
  struct Case {
    const char* locale;
    const char* id;
    const char* text;
    SystemLanguage after;
  };
  // Dutch has no column of its own and ends as English, while German has one whose cell for 12 is
  // empty, so no fallback happens there. An unknown identifier such as 999 gives empty text but
  // still sets the language.
  const Case cases[] = {
      {"th_TH", "12", "สิบสอง (ใหม่)", SystemLanguage::Thai},
      {"nl_NL", "12", "twelve", SystemLanguage::English},
      {"ko_KR", "305", "삼백오", SystemLanguage::Korean},
      {"de_DE", "12", "", SystemLanguage::German},  // an empty cell stays empty
      {"ko_KR", "999", "", SystemLanguage::Korean},
  };
  LocalizingManager& manager = LocalizingManager::Instance();
  for (const Case& c : cases) {
    engine->app().set_system_locale(c.locale);
    // French is neither the device language nor an expected result in any case, so the check below
    // proves that the lookup itself set the field.
    manager._sysLanguage = SystemLanguage::French;  // the options' choice does not govern lookups
    EXPECT_EQ(manager.GetValue(c.id), c.text) << c.locale << " " << c.id;
    EXPECT_EQ(manager._sysLanguage, c.after) << c.locale << " " << c.id;
  }
  engine->app().set_system_locale("zh_TW");
  EXPECT_EQ(manager.getSystemLanguage(), SystemLanguage::ChineseTraditional);
}

TEST_F(LocalizingManagerTest, TextLocalizeShowsItsRowEachTimeItIsEnabled) {
  engine->app().set_system_locale("ko_KR");
  GameObject& label = engine->create_object("Label");
  label.set_active(false);
  Text& text = label.add_component<Text>();
  label.add_component<TextLocalize>()._ID = "305";
  label.set_active(true);
  // No frame has run since the label was switched on, so the text is set by the enabling itself.
  EXPECT_EQ(text.text, "삼백오");

  engine->app().set_system_locale("nl_NL");
  // Off and on again, because enabling is the moment at which the label looks up its row.
  label.set_active(false);
  label.set_active(true);
  EXPECT_EQ(text.text, "three hundred and five");
}

TEST_F(LocalizingManagerTest, TextForLocalShowsItsLineAHundredthOfASecondAfterWaking) {
  engine->app().set_system_locale("th_TH");
  GameObject& box = engine->create_object("TalkBox");
  box.set_active(false);
  Text& text = box.add_component<Text>();
  text.text = "before";
  auto& talk = box.add_component<TextForLocal>();
  talk.TextObject = &text;
  talk.LocalNumber = 12;
  box.set_active(true);
  // One frame of 9 ms stays under the hundredth of a second; the next adds 2 ms, and 11 ms is past
  // it.
  engine.run(1, 0.009);
  EXPECT_EQ(text.text, "before");
  engine.run(1, 0.002);
  EXPECT_EQ(text.text, "สิบสอง (ใหม่)");
  EXPECT_EQ(talk.Talk, "สิบสอง (ใหม่)");
}

TEST(LocalizingManagerMissing, AMissingTableIsLoggedOnceAndEveryLookupIsEmpty) {
  testing::TestEngine engine{std::string(CADENCE_TEST_DATA_DIR) + "/none"};
  // The identifier 12 comes up twice, so a load tried again on each lookup would show as further
  // errors in the count below.
  for (const char* id : {"12", "305", "12"}) EXPECT_EQ(LocalizingManager::Instance().GetValue(id), "") << id;
  GameObject& label = engine->create_object("Label");
  label.add_component<Text>();
  label.add_component<TextLocalize>()._ID = "12";
  EXPECT_EQ(engine.log().count(LogLevel::Error), 1);
}

TEST(LocalizingManagerBadRow, ACellOfTheWrongKindLeavesOutItsRowOnly) {
  testing::TestEngine engine{std::string(CADENCE_TEST_DATA_DIR) + "/bad_row"};
  engine->app().set_system_locale("ko_KR");
  LocalizingManager& manager = LocalizingManager::Instance();
  // The rows 12 and 306 still load, so one bad cell costs neither its neighbours nor the table.
  EXPECT_EQ(manager.GetValue("12"), "열둘");
  EXPECT_EQ(manager.GetValue("306"), "삼백육");
  EXPECT_EQ(manager.GetValue("305"), "");
  EXPECT_TRUE(engine.log().contains(
      "LocalizeText/LocalizeMonkey: Data[1].ID must be a string, not number; the row is left out", LogLevel::Warning));
  // A dropped row is a warning; the error level stays unused here, unlike with a missing table.
  EXPECT_EQ(engine.log().count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace cadence

namespace cadence {
namespace {

// The texts on screen are set in the language the lookups use, and the fonts pick their Han faces by it: the
// player's choice once the options make one, else the device's, with or without a table loaded.
TEST(TextLanguage, IsThePlayersChoiceElseTheDevices) {
  testing::TestEngine engine{std::string(CADENCE_TEST_DATA_DIR)};
  engine->app().set_system_locale("zh_TW");
  EXPECT_EQ(text_language(), formats::SystemLanguage::ChineseTraditional);  // no table yet
  options::LocalizingManager& table = options::LocalizingManager::Instance();
  EXPECT_EQ(text_language(), formats::SystemLanguage::ChineseTraditional);
  table.choose_language(formats::SystemLanguage::ChineseSimplified);
  EXPECT_EQ(text_language(), formats::SystemLanguage::ChineseSimplified);
  // An empty choice hands the decision back to the device, whose locale is changed next to show
  // that it is read afresh.
  table.choose_language(std::nullopt);
  engine->app().set_system_locale("ja_JP");
  EXPECT_EQ(text_language(), formats::SystemLanguage::Japanese);
}

}  // namespace
}  // namespace cadence
