// The inventory: a tab per owned character with its preview and three gauges (life, automatic hits, judging
// range), opened on the current character and its first palette; the palettes and confirm button are in
// palettes.h. `Switching` is a two-picture graphic that follows the screen's `click` switch.
#pragma once

#include <array>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/selectable.h"

namespace cadence::shop {

class InventoryManager : public Component {
 public:
  static void reflect(Reflect<InventoryManager>& r);

  bool click = false;
  std::vector<Ref<GameObject>> Sprites, Selected, Preview;
  Ref<GameObject> OKButton;
  std::vector<Ref<GameObject>> LifeGauge, AutoGauge, RangeGauge;
  // The palette panel of each character: only the one of the character looked at is on show, since every panel
  // on show decides each frame whether the palette looked at may be confirmed.
  std::vector<Ref<GameObject>> Palettes;
  int ButtonNumber = 0, LifeNumber = 0, AutoNumber = 0, RangeNumber = 0;
  std::array<Ref<Toggle>, 9> Char{};
  std::array<Ref<GameObject>, 9> ButtonDisabler{};
  std::array<Ref<Button>, 9> chara{};
  // How the tab and button of a character not owned yet are drawn.
  Color LockedTint{};

  void awake() override;
  // Ownership is read again each time the screen comes on show: the shop beside it may have handed out a
  // character since.
  void on_enable() override { read_ownership(); }
  void start() override;
  void setnumber(int a);
  void SetLife(int b);
  void SetAuto(int c);
  void SetRange(int d);
  void SkinnumberReset();
  void CharaUpdate();
  void clicked() { click = !click; }

 private:
  void read_ownership();
};

class Switching : public Component {
 public:
  static void reflect(Reflect<Switching>& r);

  Ref<InventoryManager> inven;
  std::vector<Ref<GameObject>> sprite;

  void awake() override;
  void on_enable() override;
  void update() override { show(); }

 private:
  void show();
};

}  // namespace cadence::shop
