/*
 * Drives the character screens from one shared value, CurrentCharacter in the player record. The
 * first-choice panel and the group buttons write it; the panel's marks and the current-character
 * display read it again every frame, so they follow a change made anywhere. Only confirming the
 * first choice grants a character, ends the tutorial and saves; the other choices change the live
 * record alone.
 */
#include "shop/chara_select.h"

#include "engine/engine.h"
#include "engine/game_object_impl.h"
#include "player/chara_mgr.h"
#include "player/user_data.h"

namespace cadence::shop {

using player::Character;
using player::CharaMgr;
using player::UserData;
using player::UserDataManager;

namespace {

constexpr const char* kModeSelect = "06_ModeSelect";

UserData& record() { return UserDataManager::Instance().User(); }

}  // namespace

// --- charaselectplus

void charaselectplus::reflect(Reflect<charaselectplus>& r) {
  r.name("charaselectplus")
      .field("confirm", &charaselectplus::confirm)
      .field("marks", &charaselectplus::marks)
      .operation("GetKunoichi", &charaselectplus::GetKunoichi)
      .operation("GetJageck", &charaselectplus::GetJageck)
      .operation("Getxiepai", &charaselectplus::Getxiepai)
      .operation("Click", &charaselectplus::Click);
}

// Tests the record, not a click on this panel, so a character already current when the panel opens
// counts as chosen.
bool charaselectplus::choice_made() {
  const Character c = record().CurrentCharacter;
  return c == Character::Chara_1 || c == Character::Chara_2 || c == Character::Chara_3;
}

void charaselectplus::start() { show_choice(); }

void charaselectplus::update() { show_choice(); }

void charaselectplus::show_choice() {
  if (Button* b = confirm.get()) b->interactable = choice_made();
  // The character's number is also its index in marks: after GetJageck stores 1, marks[1] shows
  // and the others hide. A number with no mark hides them all.
  const int chosen = static_cast<int>(record().CurrentCharacter);
  for (size_t i = 0; i < marks.size(); ++i)
    if (GameObject* m = marks[i].get()) m->set_active(static_cast<int>(i) == chosen);
}

// Sets the story and the character together, since each button stands for one pair. The closing
// show_choice enables the confirm at once instead of at the next update.
void charaselectplus::choose(int story, int character, const char* line) {
  CharaMgr::instance.find_or_create("CharaMgr").ChooseStory = story;
  record().CurrentCharacter = static_cast<Character>(character);
  engine().log().info(line);
  show_choice();
}

void charaselectplus::GetKunoichi() { choose(201, 0, "choose kuno"); }
void charaselectplus::GetJageck() { choose(202, 1, "choose jageck"); }
void charaselectplus::Getxiepai() { choose(203, 2, "choose xiepai"); }

void charaselectplus::Click() {
  engine().log().info("Click!!!");
  // Confirming with nothing chosen would end the tutorial with no character and never offer the choice again.
  if (!choice_made()) {
    engine().log().warning("first choice refused: choose one of the first three characters first", game_object().path());
    return;
  }
  // From here the character is one of the three, so the default branch below is never taken. The
  // ownership flag and IsTutorial are both set before the single Save, so one write carries both.
  UserData& user = record();
  switch (user.CurrentCharacter) {
    case Character::Chara_1: user.Chara01 = true; break;
    case Character::Chara_2: user.Chara02 = true; break;
    case Character::Chara_3: user.Chara03 = true; break;
    default: break;
  }
  user.IsTutorial = true;
  engine().log().info("HaveTutorial End");
  UserDataManager::Save();
}

// --- SelectChar

void SelectChar::reflect(Reflect<SelectChar>& r) {
  r.name("SelectChar")
      .field("character", &SelectChar::character)
      .field("chars", &SelectChar::chars)
      .operation("CharaClick", &SelectChar::CharaClick)
      .operation("OnSelect", &SelectChar::OnSelect)
      .operation("OnDeSelect", &SelectChar::OnDeSelect);
}

void SelectChar::start() {
  btn = game_object().get_component<Button>();
  if (Button* b = btn.get()) {
    // The listener holds a Ref and tests it at each click rather than keeping a bare this, so a
    // click finding the Ref empty does nothing.
    Ref<SelectChar> self = this;
    b->on_click.add_listener([self] {
      if (SelectChar* me = self.get()) me->CharaClick();
    });
  }
  sr = game_object().get_component<Image>();
  if (static_cast<int>(record().CurrentCharacter) == character) OnSelect();
}

// The record changes before any button is told. The group list may contain this button itself or
// empty entries; both are skipped.
void SelectChar::CharaClick() {
  record().CurrentCharacter = static_cast<Character>(character);
  OnSelect();
  for (auto& other : chars)
    if (SelectChar* o = other.get(); o && o != this) o->OnDeSelect();
}

// Only logs: CharaClick has already written the record, and start calls this when the record
// already names this character.
void SelectChar::OnSelect() { engine().log().info("Saved current to 1"); }

// --- CharaLast

void CharaLast::reflect(Reflect<CharaLast>& r) {
  r.name("CharaLast")
      .field("character", &CharaLast::character)
      .field("lastcharan", &CharaLast::lastcharan)
      .field("notchara", &CharaLast::notchara);
}

// Overwrites character every frame, so a value set in the scene does not last. The index is cast
// to int so that -1 compares as a negative number and matches no child.
void CharaLast::update() {
  character = static_cast<int>(record().CurrentCharacter);
  // None (-1) or a character past the children shows nothing.
  for (size_t i = 0; i < game_object().child_count(); ++i)
    game_object().child(i)->set_active(static_cast<int>(i) == character);
}

// --- Skip

void Skip::reflect(Reflect<Skip>& r) { r.name("Skip").field("CharaSelect", &Skip::CharaSelect); }

// The return after the load keeps the first-choice panel closed while the scene changes.
void Skip::start() {
  if (CharaMgr::HaveTutorial()) {
    engine().log().info("skipcharaselect");
    engine().scenes().load(kModeSelect);
    return;
  }
  engine().log().info("opencharaselect");
  if (GameObject* panel = CharaSelect.get()) panel->set_active(true);
}

}  // namespace cadence::shop
