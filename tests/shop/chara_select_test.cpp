// The character screens on the game's first-choice scene: the confirm is refused until one of the first three
// characters is chosen, a choice grants and saves once, and a player who has chosen is sent on to the modes.
#include <gtest/gtest.h>

#include "engine/ui/event_system.h"
#include "shop/chara_select.h"
#include "shop_fixture.h"

namespace cadence::shop::testing {
namespace {

using player::Character;

// Plays the first-choice screen by pressing its buttons by path, then checks the smaller character
// components on objects of their own. A card press changes the current character and the story in
// memory; the confirm button then grants the character, marks the choice as made, saves and moves
// on to the next scene. Each test builds its own shop fixture, which holds the engine, the
// player's record and a count of saves. Frames are run between a change and its check, because the
// confirm button's state follows the record on the next update.
bool click(std::string_view path) { return EventSystem::current() && EventSystem::current()->click(path); }

// Looked up again on each call, so the button always belongs to the scene loaded now; the
// first-choice scene must be loaded before this is used.
Button& confirm() { return *engine().find("Canvas/FirstChoice/Confirm")->get_component<Button>(); }

TEST(FirstChoice, ConfirmIsRefusedUntilOneOfTheFirstThreeIsChosen) {
  ShopFixture f;
  ASSERT_TRUE(f.e->scenes().load("FirstChoice"));
  f.e.run(2);
  ASSERT_TRUE(f.e->find("Canvas/FirstChoice")) << "the panel shows while the first choice is not made";
  EXPECT_TRUE(f.logged("opencharaselect"));
  EXPECT_FALSE(confirm().is_interactable());

  // Pressed anyway (a disabled button takes no press), and called straight: nothing is granted or saved.
  click("Canvas/FirstChoice/Confirm");
  // Calling the component directly goes past the disabled button, so this shows that the handler
  // checks the choice for itself.
  f.e->find("FirstChoicePanel")->get_component<charaselectplus>()->Click();
  f.e.run(2);
  EXPECT_TRUE(f.logged("first choice refused"));
  EXPECT_FALSE(f.record().IsTutorial);
  EXPECT_FALSE(f.record().Chara01 || f.record().Chara02 || f.record().Chara03);
  EXPECT_EQ(f.saves, 0);
  EXPECT_EQ(f.e->scenes().active_scene()->name(), "FirstChoice");

  // A character outside the three does not count either.
  f.record().CurrentCharacter = Character::Chara_4;
  // The current character is set in the record without a card press; one frame lets the button see
  // it and stay refused.
  f.e.run(1);
  EXPECT_FALSE(confirm().is_interactable());

  ASSERT_TRUE(click("Canvas/FirstChoice/Chara_2"));
  f.e.run(1);
  EXPECT_TRUE(f.e->find("Canvas/FirstChoice/Chara_2/Chosen"));
  EXPECT_FALSE(f.e->find("Canvas/FirstChoice/Chara_1/Chosen"));
  ASSERT_TRUE(confirm().is_interactable());
  ASSERT_TRUE(click("Canvas/FirstChoice/Confirm"));
  // Of the three ownership flags the chosen one alone is set, and the single save below shows that
  // grant and choice are written together.
  EXPECT_TRUE(f.record().Chara02);
  EXPECT_FALSE(f.record().Chara01 || f.record().Chara03);
  EXPECT_TRUE(f.record().IsTutorial);
  EXPECT_EQ(f.record().CurrentCharacter, Character::Chara_2);
  EXPECT_EQ(f.mgr().ChooseStory, 202);
  EXPECT_EQ(f.saves, 1);
  f.e.run(1);
  EXPECT_EQ(f.e->scenes().active_scene()->name(), "03_CharaSelect") << "on through the loading screen";
}

TEST(FirstChoice, EachCardSetsItsCharacterAndOpeningStory) {
  for (const auto& [card, character, story] :
       {std::tuple{"Chara_1", Character::Chara_1, 201}, {"Chara_2", Character::Chara_2, 202},
        {"Chara_3", Character::Chara_3, 203}}) {
    SCOPED_TRACE(card);
    // A new fixture for each card, so a character or story left by the card before cannot make the
    // check pass.
    ShopFixture f;
    ASSERT_TRUE(f.e->scenes().load("FirstChoice"));
    f.e.run(2);
    ASSERT_TRUE(click(std::string("Canvas/FirstChoice/") + card));
    EXPECT_EQ(f.record().CurrentCharacter, character);
    EXPECT_EQ(f.mgr().ChooseStory, story);
    EXPECT_EQ(f.saves, 0) << "choosing is not saving";
  }
}

TEST(FirstChoice, APlayerWhoHasChosenGoesOnToTheModesWithoutThePanel) {
  ShopFixture f;
  // Set before the scene loads, since the scene decides on opening whether to show the panel or
  // move on.
  f.record().IsTutorial = true;
  ASSERT_TRUE(f.e->scenes().load("FirstChoice"));
  f.e.run(2);
  EXPECT_TRUE(f.logged("skipcharaselect"));
  EXPECT_FALSE(f.logged("opencharaselect"));
  EXPECT_EQ(f.e->scenes().active_scene()->name(), "06_ModeSelect");
}

TEST(CharaLast, ShowsTheCurrentCharacterOnlyAndNothingForNone) {
  ShopFixture f;
  GameObject& shown = f.object("Shown");
  for (int i = 0; i < 3; ++i) f.object("C" + std::to_string(i), &shown);
  shown.add_component<CharaLast>();
  // The second value is the index of the child to be seen: Chara_2 is child 1. No child has the
  // index -1, so for None and Chara_5, which is outside the three, all of them must be hidden.
  // Chara_1 comes last to show that a child returns after everything was hidden.
  for (const auto& [character, visible] : {std::pair{Character::Chara_2, 1}, {Character::None, -1},
                                           {Character::Chara_5, -1}, {Character::Chara_1, 0}}) {
    f.record().CurrentCharacter = character;
    f.e.run(1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(shown.child(i)->active_self(), i == visible) << static_cast<int>(character);
  }
}

TEST(SelectChar, AClickChangesTheCharacterWithoutSavingAndTellsTheGroup) {
  ShopFixture f;
  std::vector<SelectChar*> group;
  for (int i = 0; i < 3; ++i) {
    GameObject& o = f.object("Select" + std::to_string(i));
    o.add_component<Image>();
    o.add_component<Button>();
    auto& s = o.add_component<SelectChar>();
    // Counted from 0, so the button with character 1 stands for Chara_2.
    s.character = i;
    group.push_back(&s);
  }
  // A second pass, because each button's list names the whole group, itself included, and all of
  // them have to exist first.
  for (SelectChar* s : group)
    for (SelectChar* other : group) s->chars.push_back(other);
  f.record().CurrentCharacter = Character::Chara_3;
  f.e.run(1);
  // Chara_3 is current, so one button of the three writes this line on start; the click below
  // brings the count to 2.
  EXPECT_EQ(f.e.log().count("Saved current to 1"), 1) << "the current character's button is marked on start";
  group[1]->btn->click();
  EXPECT_EQ(f.record().CurrentCharacter, Character::Chara_2);
  EXPECT_EQ(f.e.log().count("Saved current to 1"), 2);
  // The new character stays in memory: a click here changes the record but leaves the save count
  // at 0.
  EXPECT_EQ(f.saves, 0);
}

}  // namespace
}  // namespace cadence::shop::testing
