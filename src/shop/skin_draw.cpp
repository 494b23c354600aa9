/*
 * Hands out locked skins at random and shows a card for each. GatchaList holds the skin list
 * positions left to draw: start fills it, and Gatcha picks from it, unlocks the skin in the live
 * record, places its card and removes the entry. UHaveMoney opens the draw view and draws, hiding
 * the back button until CloseDraw.
 */
#include "shop/skin_draw.h"

#include <fmt/format.h>

#include "player/user_data.h"

namespace cadence::shop {

using player::UserDataManager;

void Gotcha::reflect(Reflect<Gotcha>& r) {
  r.name("Gotcha")
      .field("GatchaButton", &Gotcha::GatchaButton)
      .field("GatchaButtonObject", &Gotcha::GatchaButtonObject)
      .field("GatchaPayButton", &Gotcha::GatchaPayButton)
      .field("Complete", &Gotcha::Complete)
      .field("Slot", &Gotcha::Slot)
      .field("Cardlist", &Gotcha::Cardlist)
      .field("ResetGacha", &Gotcha::ResetGacha)
      .field("BackButton", &Gotcha::BackButton)
      .operation("ListRefresh", &Gotcha::ListRefresh)
      .operation("UHaveMoney", &Gotcha::UHaveMoney)
      .operation("Gatcha", &Gotcha::Gatcha)
      .operation("ResetGatcha", &Gotcha::ResetGatcha)
      .operation("CloseDraw", &Gotcha::CloseDraw);
}

void Gotcha::start() {
  ListRefresh();
  show_list_state();
}

// Complete is only switched on here, never off.
void Gotcha::show_list_state() {
  if (Button* b = GatchaPayButton.get()) b->interactable = !GatchaList.empty();
  if (GatchaList.empty())
    if (GameObject* c = Complete.get()) c->set_active(true);
}

void Gotcha::ListRefresh() {
  const auto& skins = UserDataManager::Instance().User().SkinOpenList;
  if (skins.empty())
    engine().log().warning("the record has no skin list (no skin table received yet): nothing to draw",
                           game_object());
  for (size_t i = 0; i < skins.size(); ++i)
    if (!skins[i].IsUnlock) GatchaList.push_back(static_cast<int32_t>(i));
}

void Gotcha::UHaveMoney() {
  if (GameObject* o = GatchaButtonObject.get()) o->set_active(true);
  if (Button* b = GatchaPayButton.get()) b->interactable = !GatchaList.empty();
  Gatcha();
  if (GameObject* o = BackButton.get()) o->set_active(false);
}

void Gotcha::Gatcha() {
  // The button is unusable with nothing left, but a scene call could still get here: nothing to hand out.
  if (GatchaList.empty()) {
    show_list_state();
    return;
  }
  auto& skins = UserDataManager::Instance().User().SkinOpenList;
  // Ends early when the list runs out, leaving the remaining slots without a new card.
  for (int r = 0; r < kPicksPerDraw && !GatchaList.empty(); ++r) {
    // p indexes the list directly, so the range has to exclude its upper bound.
    int p = engine().random().range(0, static_cast<int>(GatchaList.size()));
    int32_t s = GatchaList[p];
    engine().log().info(std::to_string(s), game_object());
    // Unlocked before the card and slot are looked at, so a missing picture does not cost the
    // player the skin.
    if (static_cast<size_t>(s) < skins.size()) skins[s].IsUnlock = true;
    GameObject* slot = r < static_cast<int>(Slot.size()) ? Slot[r].get() : nullptr;
    if (static_cast<size_t>(s) >= Cardlist.size() || !Cardlist[s]) {
      engine().log().warning(fmt::format("Cardlist has no card for skin {} (of {}): unlocked without a card", s,
                                         Cardlist.size()),
                             game_object());
    } else if (!slot) {
      engine().log().warning(fmt::format("no Slot {} for the card of skin {}", r, s), game_object());
    } else {
      engine().instantiate(*Cardlist[s], slot);
    }
    // Removed at once, so the next pick cannot land on this entry: from 4, 7, 9 with p = 1, skin 7
    // goes and 4, 9 remain.
    GatchaList.erase(GatchaList.begin() + p);
    show_list_state();
  }
  // One save covers the whole draw; the early return above changes no skin and saves nothing.
  UserDataManager::Save();
}

void Gotcha::CloseDraw() {
  if (GameObject* o = GatchaButtonObject.get()) o->set_active(false);
  if (GameObject* o = BackButton.get()) o->set_active(true);
}

void Gotcha::ResetGatcha() {
  if (GameObject* o = ResetGacha.get()) {
    // Switching off and on again makes the object come on show anew, even if it was already
    // showing.
    o->set_active(false);
    o->set_active(true);
  }
}

void EmptyCard::reflect(Reflect<EmptyCard>& r) {
  r.name("EmptyCard").operation("DeleteChilds", &EmptyCard::DeleteChilds);
}

void EmptyCard::DeleteChilds() {
  for (size_t i = 0; i < game_object().child_count(); ++i) engine().destroy(game_object().child(i));
}

}  // namespace cadence::shop
