/*
 * Checks the inventory screen against the record and the shared selection state in CharaMgr. The
 * record is filled before the screen is built, because the frame run at the end of
 * InventoryScreen's constructor is where the manager reads it. Later changes to the record are
 * picked up when the manager's object is shown again.
 */
#include "shop/inventory.h"

#include <gtest/gtest.h>

#include "shop_fixture.h"

namespace cadence::shop::testing {
namespace {

struct InventoryScreen {
  explicit InventoryScreen(ShopFixture& f) {
    inv = &f.object("InventoryManager").add_component<InventoryManager>();
    for (int i = 0; i < 9; ++i) {
      inv->Char[i] = f.object("Tab").add_component<Toggle>();
      inv->chara[i] = f.button("Pick");
      inv->ButtonDisabler[i] = f.object("Disabler");
      inv->Sprites.emplace_back(f.object("Sprite"));
      inv->Selected.emplace_back(f.object("Mark"));
      inv->Preview.emplace_back(f.object("Preview"));
    }
    // Five segments, unlike the nine entries of the other lists.
    for (int i = 0; i < 5; ++i) inv->LifeGauge.emplace_back(f.object("Life"));
    f.e.run(1);
  }
  InventoryManager* inv;
};

TEST(Inventory, OnlyOwnedCharactersCanBeChosenAndTheCurrentOneIsOn) {
  ShopFixture f;
  f.record().Chara01 = f.record().Chara03 = true;
  f.record().CurrentCharacter = player::Character::Chara_3;
  // A leftover palette, so that the 0 expected below proves the screen resets it.
  f.mgr().skinnumber = 4;
  InventoryScreen s(f);
  EXPECT_EQ(f.mgr().skinnumber, 0);
  // Counted from 0, so Chara_3 gives 2.
  EXPECT_EQ(f.mgr().charanumber, 2);
  for (int i = 0; i < 9; ++i) {
    bool owned = i == 0 || i == 2;
    EXPECT_EQ(s.inv->Char[i]->interactable, owned) << i;
    EXPECT_EQ(s.inv->chara[i]->interactable, owned) << i;
    // Despite its name, this object is active for the characters that are owned.
    EXPECT_EQ(s.inv->ButtonDisabler[i]->active_self(), owned) << i;
    EXPECT_EQ(s.inv->Char[i]->is_on(), i == 2) << i;
  }
}

TEST(Inventory, ATabShowsItsCharacterAndGauges) {
  ShopFixture f;
  InventoryScreen s(f);
  s.inv->setnumber(2);
  EXPECT_EQ(f.mgr().charanumber, 2);
  for (int i = 0; i < 9; ++i)
    for (auto* list : {&s.inv->Sprites, &s.inv->Selected, &s.inv->Preview})
      EXPECT_EQ((*list)[i]->active_self(), i == 2) << i;
  s.inv->SetLife(3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.inv->LifeGauge[i]->active_self(), i < 3) << i;
  s.inv->CharaUpdate();
  EXPECT_EQ(f.saves, 1);
}

TEST(Inventory, NoCurrentCharacterLeavesTheTabsAsTheSceneHasThem) {
  ShopFixture f;
  f.record().CurrentCharacter = player::Character::None;
  InventoryScreen s(f);
  // A new Toggle is on; with no current character to select, none of the nine is switched off.
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(s.inv->Char[i]->is_on()) << i;
}

// The shop beside the inventory may hand out a character while the inventory is out of view.
TEST(Inventory, ShownAgainItReadsTheCharactersTakenMeanwhile) {
  ShopFixture f;
  f.record().Chara01 = true;
  InventoryScreen s(f);
  s.inv->game_object().set_active(false);
  f.record().Chara05 = true;
  s.inv->game_object().set_active(true);
  f.e.run(1);
  for (int i = 0; i < 9; ++i) {
    bool owned = i == 0 || i == 4;
    EXPECT_EQ(s.inv->Char[i]->interactable, owned) << i;
    EXPECT_EQ(s.inv->chara[i]->interactable, owned) << i;
    EXPECT_EQ(s.inv->ButtonDisabler[i]->active_self(), owned) << i;
  }
}

TEST(Inventory, SwitchingFollowsTheScreensClick) {
  ShopFixture f;
  InventoryScreen s(f);
  GameObject& off = f.object("Off");
  GameObject& on = f.object("On");
  GameObject& holder = f.object("Switching");
  // Kept inactive until its two objects are assigned, so the component does not start with an
  // empty sprite list.
  holder.set_active(false);
  auto& sw = holder.add_component<Switching>();
  sw.sprite = {off, on};
  holder.set_active(true);
  f.e.run(1);
  EXPECT_TRUE(off.active_self());
  EXPECT_FALSE(on.active_self());
  // The switch is checked after one more frame, not straight after the click.
  s.inv->clicked();
  f.e.run(1);
  EXPECT_FALSE(off.active_self());
  EXPECT_TRUE(on.active_self());
}

}  // namespace
}  // namespace cadence::shop::testing
