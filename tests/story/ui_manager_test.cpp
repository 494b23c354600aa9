// The story interface manager: its text table and language switch, the elements it relocalises, the font menu
// and the image fades.
#include <gtest/gtest.h>

#include "story/localization_manager.h"
#include "story_fixture.h"

namespace cadence::story {
namespace {

class StoryUI : public testing::StoryFixture {
 protected:
  // Sets the source table and the dictionaries parsed from it together, so lookups see the new
  // text at once. The first column holds the keys and each further column is one language, named
  // by its heading.
  void use_table(const std::string& text) {
    auto t = std::make_shared<TextAsset>();
    t->text = text;
    ui->Localized_UI_CSV = Resource<TextAsset>(t, "Test/UI");
    ui->Localized_UI_Dictionaries = formats::CSVReader::Generate_Localized_Dictionary(t->text);
  }
};

TEST_F(StoryUI, LookupsReportWhatIsMissing) {
  // No table has been set yet, so this lookup reports the missing CSV and gives an empty text.
  EXPECT_EQ(ui->Get_Localized_UI_Entry("save"), "");
  EXPECT_TRUE(engine.log().contains(
      "Could not find Localized UI CSV for key save. Please drag in a localization CSV into the UI Manager"));
  use_table("Key,English,French\nsave,Save,Sauver\n");
  struct Case {
    std::string language, key, result, error;
  };
  for (const Case& k : std::vector<Case>{{"English", "save", "Save", ""},
                                         {"French", "save", "Sauver", ""},
                                         {"English", "", "", "Get_Localized_UI_Entry key passed in is null or empty"},
                                         {"Spanish", "save", "", "Get_Localized_UI_Entry could not find language Spanish"},
                                         {"English", "load", "", "Get_Localized_UI_Entry could not find the key load"}}) {
    SCOPED_TRACE(k.language + "/" + k.key);
    LocalizationManager::Language = k.language;
    // Clearing the log for each case makes the count below cover this lookup alone: no error for a
    // key that is found, exactly one for any failure.
    engine.log().clear();
    EXPECT_EQ(ui->Get_Localized_UI_Entry(k.key), k.result);
    EXPECT_EQ(engine.log().count(LogLevel::Error), k.error.empty() ? 0 : 1);
    if (!k.error.empty()) {
      EXPECT_TRUE(engine.log().contains(k.error, LogLevel::Error));
    }
  }
}

// The label takes its words from the interface table and the choice from the conversation's own
// table. One switch of language must update both, including a choice that is already on screen.
TEST_F(StoryUI, ALanguageSwitchRelabelsElementsAndTheChoiceOnScreen) {
  use_table("Key,English,French\nback,Back,Retour\n");
  GameObject& label = cadence::testing::make_box(*entire, "Back", {0, 0, 100, 20});
  Text& text = label.add_component<Text>();
  label.add_component<LocalizeTextElement>().Key = "back";
  frames(1);
  EXPECT_EQ(text.text, "Back");

  auto table = std::make_shared<TextAsset>();
  table->text = "Key,English,French\nq,Which way?,Par ou ?\nl,Left,Gauche\nr,Right,Droite\n";
  auto& c = conversation("C");
  auto& choice = node<ChoiceNode>(c, "Way");
  choice.Name_Of_Choice = "q";
  choice.Localize_Choice_Text = true;
  choice.Number_Of_Choices = 2;
  choice.Button_Text = {"l", "r"};
  choice.Button_Events.resize(2);
  for (auto& e : choice.Button_Events) e.bindings.push_back(choice_action("Continue_Conversation"));
  // The object is inactive while the manager is added and given its table, so the manager already
  // has the table when it becomes active and starts the conversation.
  manager_object->set_active(false);
  auto& m = add_manager(&c);
  m.Localized_Dialogue_CSV = Resource<TextAsset>(table, "Test/Dialogue");
  manager_object->set_active(true);
  frames(3);
  ASSERT_EQ(ui->choice_text_banner->text, "Which way?");
  // The index counts the language columns from 0, so 1 is French. The switch must also reach the
  // stored setting, or the next start would come up in the old language.
  ui->Set_Language_Index(1);
  EXPECT_EQ(LocalizationManager::Language, "French");
  EXPECT_EQ(engine->settings().get_string("Language"), "French");
  EXPECT_EQ(text.text, "Retour");
  EXPECT_EQ(ui->choice_text_banner->text, "Par ou ?");
  EXPECT_EQ(choice_button(1).game_object().get_component_in_children<Text>(true)->text, "Droite");
  // An index outside the languages changes nothing.
  ui->Set_Language_Index(7);
  ui->Set_Language_Index(-1);
  EXPECT_EQ(LocalizationManager::Language, "French");
}

TEST(StoryUIStart, AStoredLanguageTheTablesDoNotHaveFallsBackToEnglish) {
  reset_story_state();
  cadence::testing::TestEngine e;
  register_story_types();
  // The setting has to be stored before the UIManager is added, because the manager checks it as
  // it is added; no frame is run before the results are read. The test builds its own engine for
  // that reason. The language is shared static state, hence the reset before and after.
  e->settings().set_string("Language", "Klingon");
  GameObject& o = e->create_object("UI");
  o.add_component<Canvas>();
  o.add_component<UIManager>();
  EXPECT_EQ(LocalizationManager::Language, "English");
  EXPECT_TRUE(e.log().contains("Stored story language \"Klingon\" is not supported; using English", LogLevel::Warning));
  reset_story_state();
}

TEST_F(StoryUI, TheFontMenuListsTheFontsAndEmptyListsChangeNothing) {
  GameObject& o = cadence::testing::make_box(*entire, "Fonts", {0, 0, 100, 20});
  auto& dropdown = o.add_component<Dropdown>();
  auto& menu = o.add_component<FontDropDown>();
  menu.Maindropdown = &dropdown;
  ui->text_panel->font = {};
  menu.EnableFontMenu();  // no fonts: nothing happens
  EXPECT_TRUE(dropdown.options().empty());
  auto a = std::make_shared<Font>(), b = std::make_shared<Font>();
  ui->fonts = {Resource<Font>(a, "Fonts/Alpha"), Resource<Font>(b, "Fonts/Beta")};
  // Stored before the menu is enabled, so that EnableFontMenu has a saved choice to restore: Beta
  // is entry 1, and both panels take its font. Entries show the last part of the font's path.
  engine->settings().set_string("Font", "Beta");
  menu.EnableFontMenu();
  ASSERT_EQ(dropdown.options().size(), 2u);
  EXPECT_EQ(dropdown.options()[0].text, "Alpha");
  EXPECT_EQ(dropdown.value(), 1);
  EXPECT_EQ(ui->text_panel->font, ui->fonts[1]);
  EXPECT_EQ(ui->speaker_panel->font, ui->fonts[1]);
  // Moves the selection silently, so the change below comes from the explicit call to the handler
  // and not from a notification.
  dropdown.set_value_without_notify(0);
  menu.DropdownOnValueChanged();
  EXPECT_EQ(ui->text_panel->font, ui->fonts[0]);
  EXPECT_EQ(engine->settings().get_string("Font"), "Alpha");
}

TEST_F(StoryUI, FadesRunOverTheirTimeAndAFadeOfNoLengthEndsAtOnce) {
  GameObject& o = cadence::testing::make_box(*entire, "Picture", {0, 0, 100, 100});
  Image& img = o.add_component<Image>();
  // The routine runs up to its first wait as soon as it is started, so the picture is already
  // transparent before any frame. One frame of 0.25 s out of 0.5 s then gives alpha 0.5, and the
  // second completes it.
  ui->start_routine(ui->Fade_In_Image(&img, 0.5f));
  EXPECT_EQ(img.color.a, 0);
  engine.run(1, 0.25);
  EXPECT_FLOAT_EQ(img.color.a, 0.5f);
  engine.run(1, 0.25);
  EXPECT_FLOAT_EQ(img.color.a, 1);
  // A length of 0 reaches the end value within the start call itself. The last argument removes
  // the picture's object afterwards, which shows one frame later as an empty Ref; img and o must
  // not be used after that.
  ui->start_routine(ui->Fade_Out_Image(&img, 0, true));
  EXPECT_EQ(img.color.a, 0);
  Ref<GameObject> ref = &o;
  frames(1);
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace cadence::story
