// The shop scene of the game's content, played through its buttons.
#include <gtest/gtest.h>

#include "shop/character_shop.h"
#include "shop/palettes.h"
#include "shop/skin_draw.h"
#include "shop_fixture.h"

namespace cadence::shop::testing {
namespace {

Button& button_at(std::string_view path) {
  GameObject* o = engine().find(path);
  if (!o || !o->get_component<Button>()) throw std::runtime_error("no button " + std::string(path));
  return *o->get_component<Button>();
}

TEST(ShopScene, TakeConfirmAndDrawThroughTheScenesButtons) {
  ShopFixture f;
  f.record().Chara01 = true;
  f.record().CurrentCharacter = player::Character::Chara_1;
  f.own_skins({0});
  ASSERT_TRUE(f.e->scenes().load("Shop"));
  f.e.run(3);
  ASSERT_NE(f.e->find("ShopCanvas/Cards/Card4/Buy"), nullptr);
  EXPECT_TRUE(f.e->find("ShopCanvas/Cards/Card4/Buy")->active_self());

  button_at("ShopCanvas/ShopSwitch/Takes/Take4").click();
  f.e.run(1);
  EXPECT_TRUE(f.record().Chara04);
  EXPECT_TRUE(f.e->find("ShopCanvas/Cards/Card4/Owned")->active_self());
  EXPECT_FALSE(button_at("ShopCanvas/ShopSwitch/Takes/Take4").interactable);

  // The draw hands out four skins; every card lands in a slot.
  button_at("ShopCanvas/Draw/DrawButton").click();
  int unlocked = 0;
  for (const auto& s : f.record().SkinOpenList) unlocked += s.IsUnlock;
  EXPECT_EQ(unlocked, 5);
  int cards = 0;
  for (int i = 0; i < 4; ++i)
    cards += static_cast<int>(f.e->find("ShopCanvas/Draw/Drawing/Slot" + std::to_string(i))->child_count());
  EXPECT_EQ(cards, 4);
  EXPECT_EQ(f.saves, 1);

  // Palette 1 of character 1 is owned: the confirm button shows and writes the choice.
  f.e.run(2);
  EXPECT_TRUE(f.mgr().PaletteOK);
  button_at("InventoryManager/OK").click();
  EXPECT_EQ(f.record().CurrentSkin, player::Skin::Color_A);
  EXPECT_EQ(f.record().CurrentCharacter, player::Character::Chara_1);
}

}  // namespace
}  // namespace cadence::shop::testing
