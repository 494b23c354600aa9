// The skin draw: one draw hands out up to four different skins the player does not own yet, each equally
// likely, unlocks them in the record, shows each as a card in its slot and saves once; with none left the draw
// closes and `Complete` shows. `EmptyCard` clears a slot's cards between draws.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/selectable.h"

namespace cadence::shop {

class Gotcha : public Component {
 public:
  static void reflect(Reflect<Gotcha>& r);
  static constexpr int kPicksPerDraw = 4;

  std::vector<int32_t> GatchaList;  // skin positions still locked, ascending as built
  Ref<Button> GatchaButton;
  Ref<GameObject> GatchaButtonObject;
  Ref<Button> GatchaPayButton;
  Ref<GameObject> Complete;
  std::vector<Ref<GameObject>> Slot;  // the slots as objects: their transforms place the cards
  std::vector<Resource<Template>> Cardlist;  // one card per skin position, in skin-list order
  Ref<GameObject> ResetGacha;
  Ref<GameObject> BackButton;

  void start() override;
  void ListRefresh();
  void UHaveMoney();
  void Gatcha();
  void ResetGatcha();
  // Closes a draw's result: its cards are cleared by the slots' EmptyCard, this puts the result away and the
  // back button, hidden while the cards showed, back on screen.
  void CloseDraw();

 private:
  void show_list_state();
};

class EmptyCard : public Component {
 public:
  static void reflect(Reflect<EmptyCard>& r);
  void DeleteChilds();
};

}  // namespace cadence::shop
