// The dialogue line: printing letter by letter with its tags kept whole, beeps, completing and finishing on
// presses, the speaker box, the log entry, stat quotes and the language of story-table lines.
#include <gtest/gtest.h>

#include "engine/ui/rich_text.h"
#include "story/localization_manager.h"
#include "story_fixture.h"

namespace cadence::story {
namespace {

class Dialogue : public testing::StoryFixture {
 protected:
  // Every step's box text, printing at 0.25 s per character with one 0.25 s frame per step.
  std::vector<std::string> print_steps(const std::string& text) {
    VNSceneManager::text_scroll_speed = 0.25f;
    auto& c = conversation("C");
    auto& d = line(c, "Line", "", text);
    frames(1);
    c.Start_Conversation();
    std::vector<std::string> steps{dialogue()};
    while (!d.done_printing) {
      engine.run(1, 0.25);
      if (steps.back() != dialogue()) steps.push_back(dialogue());
    }
    return steps;
  }
};

TEST_F(Dialogue, PrintingShowsWellFormedRichTextAtEveryStepAndBeepsPerVisibleCharacter) {
  auto steps = print_steps("Hi <b>big</b> w");
  EXPECT_EQ(steps, (std::vector<std::string>{"H", "Hi", "Hi <b></b>", "Hi <b>b</b>", "Hi <b>bi</b>", "Hi <b>big</b>",
                                             "Hi <b>big</b> w"}));
  EXPECT_EQ(beeps, 6);
}

TEST_F(Dialogue, TagsAreClosedByTheirNameAndRepairedWhenMismatched) {
  struct Case {
    const char* text;
    std::vector<std::string> some_steps;  // steps that must appear, in order
    const char* last;
  };
  std::vector<Case> cases = {
      // A colour spans the space: the second word starts inside it.
      {"<color=#ff0000>red te</color>", {"<color=#ff0000>red</color>", "<color=#ff0000>red t</color>"},
       "<color=#ff0000>red te</color>"},
      // A colour whose value holds "b>" is still a colour, closed by "</color>".
      {"<color=#4ab>x</color>", {"<color=#4ab>x</color>"}, "<color=#4ab>x</color>"},
      {"<b><i>x</b></i>", {"<b><i>x</i></b>"}, "<b><i>x</i></b>"},
      {"<size=40>A</size>", {"<size=40>A</size>"}, "<size=40>A</size>"},
      // A "<" with no ">" in its word is an ordinary character; so is an unknown tag.
      {"a<b c>", {"a<", "a<b", "a<b c", "a<b c>"}, "a<b c>"},
      {"<u>", {"<", "<u", "<u>"}, "<u>"},
      // A closing tag with nothing open closes nothing.
      {"x</b>y", {"x", "xy"}, "xy"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    auto steps = print_steps(k.text);
    EXPECT_EQ(steps.back(), k.last);
    size_t at = 0;
    for (const auto& want : k.some_steps) {
      auto it = std::find(steps.begin() + static_cast<long>(at), steps.end(), want);
      EXPECT_NE(it, steps.end()) << want;
      if (it != steps.end()) at = static_cast<size_t>(it - steps.begin());
    }
  }
}

TEST_F(Dialogue, PrintingKeepsItsSpeedAtAnyFrameRate) {
  for (double fps : {30.0, 60.0, 144.0}) {
    SCOPED_TRACE(fps);
    VNSceneManager::text_scroll_speed = 0.02f;
    auto& c = conversation("C" + std::to_string(fps));
    auto& d = line(c, "Line", "", std::string(30, 'z'));  // 0.6 s of printing
    frames(1);
    beeps = 0;
    c.Start_Conversation();
    engine.run_seconds(0.5, 1 / fps);
    EXPECT_FALSE(d.done_printing);
    EXPECT_GT(beeps, 22);
    engine.run_seconds(0.1 + 1.5 / fps, 1 / fps);
    EXPECT_TRUE(d.done_printing);
    EXPECT_EQ(beeps, 30);
  }
}

TEST_F(Dialogue, WithNoDelayTheLineIsPrintedBeforeRunReturns) {
  auto& c = conversation("C");
  auto& d = line(c, "Line", "", "All at once");
  frames(1);
  c.Start_Conversation();
  EXPECT_TRUE(d.done_printing);
  EXPECT_EQ(dialogue(), "All at once");
  EXPECT_EQ(beeps, 9);
}

TEST_F(Dialogue, FirstPressCompletesSecondFinishesAndLogsWithTheSpeaker) {
  VNSceneManager::text_scroll_speed = 0.1f;
  auto& c = conversation("C");
  auto& first = line(c, "L1", "Mina", "Good morning.");
  first.textbox_title = "Mina";
  auto& second = line(c, "L2", "", "Still me.");
  auto& m = add_manager(&c);
  frames(2);
  ASSERT_TRUE(first.running());
  EXPECT_FALSE(first.done_printing);
  press_submit();
  EXPECT_TRUE(first.done_printing);
  EXPECT_EQ(dialogue(), "Good morning.");
  EXPECT_TRUE(first.running());
  press_submit();
  EXPECT_FALSE(first.running());
  EXPECT_TRUE(second.running());
  EXPECT_EQ(m.Conversation_log(), "<b>Mina</b>: Good morning.\n");
  // An empty title keeps the last speaker, and the log line carries that name.
  EXPECT_EQ(speaker(), "Mina");
  engine.run_seconds(2);  // printed on its own: the next press finishes at once
  press_submit();
  EXPECT_EQ(m.Conversation_log(), "<b>Mina</b>: Good morning.\n<b>Mina</b>: Still me.\n");
  EXPECT_FALSE(c.active);
}

// A line shown in full, stepped back from and returned to, prints again: the first press on the return
// completes it instead of skipping it unseen.
TEST_F(Dialogue, ALineRunAgainPrintsFromTheStart) {
  VNSceneManager::text_scroll_speed = 0.1f;
  auto& c = conversation("C");
  auto& d = line(c, "L1", "", "Once more");
  line(c, "L2", "", "Next");
  add_manager(&c);
  frames(2);
  engine.run_seconds(2);
  ASSERT_TRUE(d.done_printing);
  press_submit();  // finishes L1, L2 prints
  manager->Back_Button_Pressed();
  EXPECT_TRUE(d.running());
  EXPECT_FALSE(d.done_printing);
  press_submit();
  EXPECT_TRUE(d.running());
  EXPECT_EQ(dialogue(), "Once more");
}

TEST_F(Dialogue, StatsAreQuotedByKind) {
  StatsManager::Set_Numbered_Stat("gold", 12);
  StatsManager::Set_Numbered_Stat("half", 2.5f);
  StatsManager::Set_Boolean_Stat("met", true);
  StatsManager::Set_String_Stat("name", "Ari");
  EXPECT_EQ(DialogueNode::Insert_Stats_into_Text("[s:name] has [f:gold] coins, [f:half] kg, met: [b:met]. [f:gold]!"),
            "Ari has 12 coins, 2.5 kg, met: True. 12!");
  EXPECT_EQ(DialogueNode::Insert_Stats_into_Text("[x:y] [f:missing] [b:missing]"), "[x:y] 0 False");
}

TEST_F(Dialogue, TypedNamesShowAsTypedInsideRichText) {
  GameObject& f = cadence::testing::make_box(*entire, "Name", {0, 0, 100, 20});
  auto& field = f.add_component<InputField>();
  auto& to_stat = f.add_component<InputfieldToStat>();
  to_stat.stat_type = Stat::String_Stat;
  field.set_text("<b>Bo\\b");
  to_stat.InputfieldInputToStats("name");
  auto& c = conversation("C");
  line(c, "L", "", "Hi <i>[s:name]</i>");
  frames(1);
  c.Start_Conversation();
  EXPECT_EQ(rich_text::visible_text(dialogue()), "Hi <b>Bo\\b");
  EXPECT_EQ(beeps, 2 + 7);
}

TEST_F(Dialogue, ALanguageChangeRelocalisesAStoryTableLine) {
  auto table = std::make_shared<TextAsset>();
  table->text = "Key,English,French\nhello,Hello there,Bonjour a vous\n";
  auto& c = conversation("C");
  auto& d = line(c, "L", "", "");
  d.dialogue_from = Dialogue_Source::Localized_Text_From_CSV;
  d.localized_key = "hello";
  manager_object->set_active(false);
  auto& m = add_manager(&c);
  m.Localized_Dialogue_CSV = Resource<TextAsset>(table, "Test/Dialogue");
  manager_object->set_active(true);
  VNSceneManager::text_scroll_speed = 0.1f;
  frames(2);
  ASSERT_FALSE(d.done_printing);
  ui->Set_Language("French");
  EXPECT_TRUE(d.done_printing);
  EXPECT_EQ(dialogue(), "Bonjour a vous");
  ui->Set_Language("English");
  EXPECT_EQ(dialogue(), "Hello there");
}

// Lines of the game's table follow the game language; a language change while one is on screen shows it anew.
TEST_F(Dialogue, ALanguageChangeRelocalisesAGameTableLine) {
  auto& c = conversation("C");
  auto& d = line(c, "L", "Mina", "");
  auto& number = d.game_object().add_component<DialogueNumber>();
  number.TalkNumber = 1;  // the game's "Touch to start"
  number.NameNumber = 1;
  add_manager(&c);
  frames(2);
  EXPECT_EQ(dialogue(), "Touch to start");
  engine->app().set_system_locale("ko_KR");
  ui->Apply_Localization_Change();
  EXPECT_EQ(dialogue(), "화면을 터치하세요");
  EXPECT_EQ(speaker(), "화면을 터치하세요");
}

TEST_F(Dialogue, TheEraserEmptiesTheBoxACharacterAtATime) {
  VNSceneManager::text_scroll_speed = 0.25f;
  ui->text_panel->text = "añ";
  auto& c = conversation("C");
  node<AnimatedUndoDialogueNode>(c, "Undo");
  auto& after = node<ClearTextNode>(c, "Clear");
  (void)after;
  frames(1);
  c.Start_Conversation();
  EXPECT_EQ(dialogue(), "a");
  engine.run(1, 0.25);
  EXPECT_EQ(dialogue(), "");
  EXPECT_TRUE(c.active);
  engine.run(1, 0.25);
  EXPECT_FALSE(c.active);
  // On an empty box it finishes at once.
  frames(1);
  c.Start_Conversation();
  engine.run(1, 0.0);
  EXPECT_FALSE(c.active);
}

}  // namespace
}  // namespace cadence::story
