// Palettes: the pager through one character's five previews (`PaletteManager`), the per-character panel that
// enables the owned palettes' buttons and decides each frame whether the looked-at palette may be confirmed
// (`PaletteShop1` … `PaletteShop9`), and the confirm button (`ButtonActive`).
#pragma once

#include <array>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/selectable.h"
#include "shop/ownership.h"

namespace cadence::shop {

// The pager follows `CharaMgr::skinnumber`: the tabs reset it to the first palette, and a pager keeping its own
// position would then show one palette while the confirm button wrote another.
class PaletteManager : public Component {
 public:
  static void reflect(Reflect<PaletteManager>& r);

  std::vector<Ref<GameObject>> Colorlist;
  int selectedOption = 0;

  void start() override;
  void update() override;
  void NextOption();
  void BackOption();
  void UpdatePalette(int option);
  // Goes straight to one palette (a palette's own button), as a step of the pager does.
  void ChooseOption(int option);

 private:
  void go_to(int option);
};

// The palette panel of one character: palette p's two buttons are usable when the record owns skin position
// 5 × (N − 1) + p, and `PaletteOK` follows the ownership of the palette looked at.
class PaletteShop : public Component {
 public:
  static void reflect(Reflect<PaletteShop>& r);

  // For palettes 1 to 5 in turn: the palette's button and its mirrored twin; then the objects in that order.
  std::array<Ref<Button>, 10> buttons{};
  std::array<Ref<GameObject>, 10> objects{};
  // How the buttons of a palette not owned yet are drawn.
  Color LockedTint{};

  int character() const { return character_; }
  // Ownership is read again each time the panel comes on show: a draw may have unlocked palettes since.
  void on_enable() override { read_ownership(); }
  void start() override;
  void update() override;
  // Palette p + 1 (p = 0 … 4) is looked at: PaletteOK = its ownership.
  void skinby(int p);
  void skinby01() { skinby(0); }
  void skinby02() { skinby(1); }
  void skinby03() { skinby(2); }
  void skinby04() { skinby(3); }
  void skinby05() { skinby(4); }

 protected:
  explicit PaletteShop(int character) : character_(character) {}

 private:
  void read_ownership();
  int character_;
  SkinOwnership skins_;
};

template <int N>
class PaletteShopN : public PaletteShop {
 public:
  static void reflect(Reflect<PaletteShopN>& r);
  PaletteShopN() : PaletteShop(N) {}
};

// The confirm button: usable and in view only while the looked-at palette may be confirmed; pressing it makes
// the looked-at character and palette the record's current ones (saved by the inventory's save button).
class ButtonActive : public Component {
 public:
  static void reflect(Reflect<ButtonActive>& r);
  void update() override;
  void OkButton();
};

}  // namespace cadence::shop
