#include "shop/palettes.h"

#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "shop/inventory.h"
#include "shop_fixture.h"

namespace cadence::shop::testing {
namespace {

// One character's palette panel with its ten buttons, and the confirm button.
struct PalettePanel {
  template <int N>
  static PalettePanel make(ShopFixture& f) {
    PalettePanel p;
    p.panel = &f.object("Panel" + std::to_string(N)).add_component<PaletteShopN<N>>();
    for (auto& b : p.panel->buttons) b = f.button("palette");
    // The confirm button is an interface element in a placed parent, as in the shop scene.
    GameObject& spot = f.object("ChooseSpot");
    spot.add_component<RectTransform>().size_delta = {300, 100};
    GameObject& ok = f.object("OK", &spot);
    ok.add_component<RectTransform>().size_delta = {200, 80};
    p.ok = &ok.add_component<Button>();
    p.confirm = &ok.add_component<ButtonActive>();
    f.e.run(1);
    return p;
  }
  bool palette_usable(int p) const {
    EXPECT_EQ(panel->buttons[2 * p]->interactable, panel->buttons[2 * p + 1]->interactable);
    return panel->buttons[2 * p]->interactable;
  }
  bool confirm_shown() const {
    bool shown = ok->interactable;
    // In view means over its parent's centre; out of view, far below it (the rectangle is what draws).
    EXPECT_EQ(ui_local_position(confirm->game_object()).y, shown ? 0.f : -1000.f);
    return shown;
  }
  PaletteShop* panel;
  Button* ok;
  ButtonActive* confirm;
};

TEST(Palettes, APanelEnablesOwnedPalettesAndTheConfirmFollowsTheOneLookedAt) {
  ShopFixture f;
  f.own_skins({5, 7});
  PalettePanel p = PalettePanel::make<2>(f);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(p.palette_usable(k), k == 0 || k == 2) << k;

  for (auto [looked_at, ok] : {std::pair{2, true}, std::pair{1, false}, std::pair{0, true}, std::pair{4, false}}) {
    f.mgr().skinnumber = looked_at;
    f.e.run(2);  // the panel decides, then the button follows
    EXPECT_EQ(f.mgr().PaletteOK, ok) << looked_at;
    EXPECT_EQ(p.confirm_shown(), ok) << looked_at;
  }
  f.mgr().skinnumber = 7;  // no palette: the decision stays as it was
  f.e.run(2);
  EXPECT_FALSE(f.mgr().PaletteOK);
}

TEST(Palettes, EveryCharacterReadsItsOwnFivePositions) {
  for (int character = 1; character <= 9; ++character) {
    ShopFixture f;
    int owned = 5 * (character - 1) + 2;  // palette 3
    f.own_skins({owned});
    PaletteShop* panel = nullptr;
    [&]<int... N>(std::integer_sequence<int, N...>) {
      ((N + 1 == character ? (void)(panel = PalettePanel::make<N + 1>(f).panel) : (void)0), ...);
    }(std::make_integer_sequence<int, 9>{});
    ASSERT_EQ(panel->character(), character);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(panel->buttons[2 * k]->interactable, k == 2) << character << " " << k;
    f.mgr().skinnumber = 2;
    f.e.run(1);
    // The last three characters' palettes confirm like the others'.
    EXPECT_TRUE(f.mgr().PaletteOK) << character;
  }
}

TEST(Palettes, AMissingSkinListCountsAsNotOwnedWithOneWarning) {
  ShopFixture f;
  f.record().SkinOpenList.clear();
  PalettePanel p = PalettePanel::make<1>(f);
  f.mgr().PaletteOK = true;
  f.mgr().skinnumber = 3;
  f.e.run(5);
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(p.palette_usable(k));
  EXPECT_FALSE(f.mgr().PaletteOK);
  EXPECT_FALSE(p.confirm_shown());
  EXPECT_EQ(f.e.log().count(LogLevel::Warning), 1);
  EXPECT_TRUE(f.logged("skin list has 0 entries"));
}

TEST(Palettes, AShortSkinListCountsWhatItHolds) {
  ShopFixture g;
  g.own_skins({40}, 41);
  PalettePanel q = PalettePanel::make<9>(g);
  EXPECT_TRUE(q.palette_usable(0));
  for (int k = 1; k < 5; ++k) EXPECT_FALSE(q.palette_usable(k));
  EXPECT_EQ(g.e.log().count(LogLevel::Warning), 1);
}

TEST(Palettes, ThePagerWrapsAndFollowsTheTabsReset) {
  ShopFixture f;
  auto& pager = f.object("Pager").add_component<PaletteManager>();
  for (int i = 0; i < 5; ++i) pager.Colorlist.emplace_back(f.object("preview"));
  auto shown = [&] {
    int n = -1;
    for (int i = 0; i < 5; ++i)
      if (pager.Colorlist[i]->active_self()) n = n == -1 ? i : -2;
    return n;
  };
  f.e.run(1);
  EXPECT_EQ(shown(), 0);
  pager.BackOption();
  EXPECT_EQ(shown(), 4);
  EXPECT_EQ(f.mgr().skinnumber, 4);
  pager.NextOption();
  EXPECT_EQ(shown(), 0);
  EXPECT_EQ(f.mgr().skinnumber, 0);
  pager.NextOption();
  pager.NextOption();
  EXPECT_EQ(shown(), 2);

  // A tab resets the palette looked at: the preview goes with it, and the next step starts from there.
  auto& inventory = f.object("InventoryManager").add_component<InventoryManager>();
  inventory.SkinnumberReset();
  f.e.run(1);
  EXPECT_EQ(shown(), 0);
  pager.NextOption();
  EXPECT_EQ(shown(), 1);
  EXPECT_EQ(f.mgr().skinnumber, 1);

  // A palette's own button goes straight there, so the confirm button writes the palette on show.
  for (int option : {3, 0, 4}) {
    pager.ChooseOption(option);
    f.e.run(1);
    EXPECT_EQ(shown(), option);
    EXPECT_EQ(f.mgr().skinnumber, option);
  }
}

// A draw between two showings of the panel unlocks palettes: the panel reads them again when it comes back, and
// the buttons of the palettes still locked are drawn with the panel's locked tint.
TEST(Palettes, APanelShownAgainReadsTheSkinsUnlockedMeanwhile) {
  ShopFixture f;
  f.own_skins({5});
  PalettePanel p = PalettePanel::make<2>(f);
  EXPECT_FALSE(p.palette_usable(3));
  p.panel->game_object().set_active(false);
  const Color locked{0.4f, 0.4f, 0.5f, 1};
  p.panel->LockedTint = locked;
  for (auto& b : p.panel->buttons) b->game_object().add_component<Image>();
  f.record().SkinOpenList[8].IsUnlock = true;
  p.panel->game_object().set_active(true);
  f.e.run(1);
  for (int k = 0; k < 5; ++k) {
    bool owned = k == 0 || k == 3;
    EXPECT_EQ(p.palette_usable(k), owned) << k;
    for (int twin = 0; twin < 2; ++twin)
      EXPECT_EQ(p.panel->buttons[2 * k + twin]->game_object().get_component<Image>()->color, owned ? Color{} : locked)
          << k;
  }
}

TEST(Palettes, ConfirmingWritesTheLookedAtCharacterAndPaletteWithoutSaving) {
  ShopFixture f;
  f.own_skins({42});
  PalettePanel p = PalettePanel::make<9>(f);
  f.mgr().charanumber = 8;
  f.mgr().skinnumber = 2;
  f.e.run(2);
  ASSERT_TRUE(p.confirm_shown());
  p.confirm->OkButton();
  EXPECT_EQ(f.record().CurrentCharacter, player::Character::Chara_9);
  EXPECT_EQ(f.record().CurrentSkin, player::Skin::Color_C);
  EXPECT_EQ(f.saves, 0);

  f.mgr().charanumber = 9;  // no such character: the record keeps its choice
  p.confirm->OkButton();
  EXPECT_EQ(f.record().CurrentCharacter, player::Character::Chara_9);
  EXPECT_TRUE(f.logged("no palette to confirm"));
}

}  // namespace
}  // namespace cadence::shop::testing
