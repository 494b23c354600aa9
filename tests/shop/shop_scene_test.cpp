// The shop scene of the game's content, played through its buttons.
#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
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

// Clicks an element the way a player does, through the scene's event system, and runs the frame.
void click(ShopFixture& f, const std::string& path) {
  ASSERT_NE(f.e->find(path), nullptr) << path;
  f.e->input().click_object(path);
  f.e.run(1);
}

// Whether each of the two views is on show: the shop's, the inventory's.
std::pair<bool, bool> views(ShopFixture& f) {
  return {f.e->find("ShopCanvas") != nullptr, f.e->find("InventoryManager") != nullptr};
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

  // Palette 1 of character 1 is owned: in the inventory the confirm button shows and writes the choice.
  click(f, "ShopCanvas/Draw/Drawing/CloseResult");
  click(f, "ShopCanvas/Bar/InventoryTab");
  f.e.run(2);
  EXPECT_TRUE(f.mgr().PaletteOK);
  button_at("InventoryManager/Choose/OK").click();
  EXPECT_EQ(f.record().CurrentSkin, player::Skin::Color_A);
  EXPECT_EQ(f.record().CurrentCharacter, player::Character::Chara_1);
}

// Which of `list`1 … `list``count` is on show (the search finds active objects only): 0 for several, -1 for none.
int shown_of(ShopFixture& f, const std::string& list, int count) {
  int shown = -1;
  for (int i = 1; i <= count; ++i)
    if (GameObject* o = f.e->find(list + std::to_string(i)); o && o->active_self()) shown = shown == -1 ? i : 0;
  return shown;
}

TEST(ShopScene, TheTabsChooseThroughTheirValueEventAndOneStaysOn) {
  ShopFixture f;
  f.record().Chara01 = true;
  f.record().CurrentCharacter = player::Character::Chara_1;
  ASSERT_TRUE(f.e->scenes().load("Shop"));
  f.e.run(3);  // the view switch puts the shop on show in its first frame; the shop starts in the next
  auto* shop = f.e->find_object_of_type<ShopSwitch>();
  ASSERT_NE(shop, nullptr);
  const std::string tabs = "ShopCanvas/ShopSwitch/Tabs/Tab";
  auto tab_on = [&](int c) { return f.e->find(tabs + std::to_string(c))->get_component<Toggle>()->is_on(); };
  EXPECT_EQ(shown_of(f, "ShopCanvas/ShopSwitch/Preview/Preview", 9), 1) << "the shop opens on the first tab";

  for (int c : {3, 7, 3}) {
    click(f, tabs + std::to_string(c));
    EXPECT_EQ(shop->ButtonNumber, c - 1);
    EXPECT_EQ(shown_of(f, "ShopCanvas/ShopSwitch/Preview/Preview", 9), c);
    EXPECT_EQ(shown_of(f, "ShopCanvas/ShopSwitch/Sprites/Sprite", 9), c);
    for (int other = 1; other <= 9; ++other) EXPECT_EQ(tab_on(other), other == c) << c << " " << other;
    int life = 0;
    for (const auto& segment : shop->LifeGauge) life += segment->active_self();
    EXPECT_EQ(life, shop->LifeNumber);
    EXPECT_GT(shop->LifeNumber, 0);
  }
  // Clicking the tab on show leaves it on, on the same character.
  click(f, tabs + "3");
  EXPECT_TRUE(tab_on(3));
  EXPECT_EQ(shop->ButtonNumber, 2);
}

// Each character's tab brings up that character's palette panel and no other, so the confirm button follows
// that character's palettes; the pager and the confirm button, clicked, make it the current choice.
TEST(ShopScene, EveryCharactersTabShowsItsOwnPalettePanel) {
  ShopFixture f;
  std::initializer_list<int> owned = {0 + 1, 5 + 2, 10 + 3, 15 + 4, 20 + 0, 25 + 1, 30 + 2, 35 + 3, 40 + 4};
  f.own_skins(owned);  // character c owns palette c mod 5 only
  for (int c = 1; c <= 9; ++c) *character_flag(f.record(), c) = true;
  f.record().CurrentCharacter = player::Character::Chara_1;
  ASSERT_TRUE(f.e->scenes().load("Shop"));
  f.e.run(2);
  click(f, "ShopCanvas/Bar/InventoryTab");
  f.e.run(1);
  const std::string inv = "InventoryManager/";
  for (int c : {2, 3, 4, 5, 6, 7, 8, 9, 1}) {
    SCOPED_TRACE(c);
    click(f, inv + "Tabs/Tab" + std::to_string(c));
    f.e.run(2);
    EXPECT_EQ(shown_of(f, inv + "Palettes/Panel", 9), c);
    EXPECT_EQ(f.mgr().charanumber, c - 1);
    EXPECT_EQ(f.mgr().skinnumber, 0);
    const int palette = c % 5;
    EXPECT_EQ(f.mgr().PaletteOK, palette == 0);
    for (int step = 0; step < palette; ++step) click(f, inv + "Palettes/Panel" + std::to_string(c) + "/Pager/Next");
    f.e.run(2);
    EXPECT_EQ(f.mgr().skinnumber, palette);
    EXPECT_TRUE(f.mgr().PaletteOK);
    click(f, inv + "Choose/OK");
    EXPECT_EQ(static_cast<int>(f.record().CurrentCharacter), c - 1);
    EXPECT_EQ(static_cast<int>(f.record().CurrentSkin), palette);
  }
}

// The shop and the inventory are one view at a time, switched by the tabs at the top; what the shop hands out
// is there in the inventory, and the confirm button leaves the screen while the palette looked at is locked.
TEST(ShopScene, TheTabsSwitchViewsAndTheInventoryShowsWhatTheShopHandedOut) {
  ShopFixture f;
  f.record().Chara01 = true;
  f.record().CurrentCharacter = player::Character::Chara_1;
  f.own_skins({0});
  ASSERT_TRUE(f.e->scenes().load("Shop"));
  f.e.run(2);
  EXPECT_EQ(views(f), std::pair(true, false));

  click(f, "ShopCanvas/Bar/InventoryTab");
  f.e.run(1);
  EXPECT_EQ(views(f), std::pair(false, true));
  auto usable = [&](int c) { return button_at("InventoryManager/Picks/Pick" + std::to_string(c)).interactable; };
  EXPECT_FALSE(usable(6));
  GameObject* ok = f.e->find("InventoryManager/Choose/OK");
  auto on_screen = [&] { return ok->get_component<RectTransform>()->world_rect().max().y > 0; };
  EXPECT_TRUE(on_screen()) << "palette 1 of the first character is owned";
  click(f, "InventoryManager/Palettes/Panel1/Pager/Next");
  f.e.run(1);
  EXPECT_FALSE(on_screen()) << "palette 2 is locked";

  click(f, "InventoryManager/Bar/ShopTab");
  f.e.run(1);
  EXPECT_EQ(views(f), std::pair(true, false));
  click(f, "ShopCanvas/ShopSwitch/Takes/Take6");
  click(f, "ShopCanvas/Draw/DrawButton");
  click(f, "ShopCanvas/Draw/Drawing/CloseResult");
  click(f, "ShopCanvas/Bar/InventoryTab");
  f.e.run(1);
  EXPECT_TRUE(usable(6));
  int palettes = 0;
  for (int p = 1; p <= 5; ++p)
    palettes += button_at("InventoryManager/Palettes/Panel1/Skin10" + std::to_string(p)).interactable;
  int first_character_owned = 1;
  for (int p = 1; p < 5; ++p) first_character_owned += f.record().SkinOpenList[p].IsUnlock;
  EXPECT_EQ(palettes, first_character_owned);
}

}  // namespace
}  // namespace cadence::shop::testing
