/*
 * Runs skin draws on a Gotcha component built over a ShopFixture and checks that three things
 * agree: the unlock flags in the user record, the GatchaList of positions still locked, and the
 * cards under the four slots. Ownership is set in the record first and DrawScreen is built after
 * it, because the list is filled by the time the constructor has run its one frame. UHaveMoney
 * then makes the draw. The record, the list and the Cardlist share one numbering, the position in
 * SkinOpenList.
 */
#include "shop/skin_draw.h"

#include <gtest/gtest.h>

#include <set>

#include "shop_fixture.h"

namespace cadence::shop::testing {
namespace {

// The draw screen with four slots and `cards` card templates named after their skin position.
struct DrawScreen {
  // The default of 45 gives each skin position a card; a smaller count leaves the last positions
  // without one.
  DrawScreen(ShopFixture& f, int cards = 45) {
    GameObject& o = f.object("Gotcha");
    gotcha = &o.add_component<Gotcha>();
    gotcha->GatchaPayButton = f.button("Draw");
    gotcha->Complete = f.object("Complete");
    gotcha->Complete->set_active(false);
    gotcha->BackButton = f.object("Back");
    gotcha->GatchaButtonObject = f.object("Drawing");
    for (int i = 0; i < 4; ++i) gotcha->Slot.emplace_back(f.object("Slot" + std::to_string(i)));
    for (int i = 0; i < cards; ++i) {
      auto t = std::make_shared<Template>();
      t->object = std::make_shared<nlohmann::json>(nlohmann::json{{"name", "Card" + std::to_string(i)}});
      gotcha->Cardlist.emplace_back(t, "Cards/Card" + std::to_string(i));
    }
    f.e.run(1);
  }
  // The card shown in slot i ("Card<position>"), or empty.
  std::string card(int i) const {
    GameObject& slot = *gotcha->Slot[i];
    // More than one child reads as "several", which matches no card name, so a card left over from
    // an earlier draw fails the comparison.
    return slot.child_count() == 1 ? slot.child(0)->name : slot.child_count() == 0 ? "" : "several";
  }
  // Borrowed from the object that holds the component, so the fixture must outlive the screen.
  Gotcha* gotcha;
};

std::set<int> unlocked(const UserData& r) {
  std::set<int> out;
  for (size_t i = 0; i < r.SkinOpenList.size(); ++i)
    if (r.SkinOpenList[i].IsUnlock) out.insert(static_cast<int>(i));
  return out;
}

TEST(SkinDraw, ADrawUnlocksFourDifferentLockedSkinsShowsTheirCardsAndSavesOnce) {
  ShopFixture f;
  std::initializer_list<int> owned = {0, 5, 10, 15, 20, 25, 30, 35, 40, 44};
  f.own_skins(owned);
  DrawScreen d(f);
  // 45 skins less the 10 owned.
  ASSERT_EQ(d.gotcha->GatchaList.size(), 35u);
  EXPECT_TRUE(std::is_sorted(d.gotcha->GatchaList.begin(), d.gotcha->GatchaList.end()));
  EXPECT_TRUE(d.gotcha->GatchaPayButton->interactable);

  d.gotcha->UHaveMoney();
  std::set<int> now = unlocked(f.record());
  std::set<int> drawn;
  for (int s : now)
    if (std::find(owned.begin(), owned.end(), s) == owned.end()) drawn.insert(s);
  EXPECT_EQ(now.size(), 14u);
  ASSERT_EQ(drawn.size(), 4u);
  std::set<std::string> cards;
  for (int i = 0; i < 4; ++i) cards.insert(d.card(i));
  std::set<std::string> expected;
  for (int s : drawn) expected.insert("Card" + std::to_string(s));
  // Comparing sets leaves the slot order free, yet a repeated card or an empty slot still fails,
  // as four different names are expected.
  EXPECT_EQ(cards, expected);
  EXPECT_EQ(d.gotcha->GatchaList.size(), 31u);
  for (int s : d.gotcha->GatchaList) EXPECT_FALSE(drawn.count(s)) << s;
  EXPECT_EQ(f.saves, 1);
  EXPECT_FALSE(d.gotcha->BackButton->active_self());
  EXPECT_TRUE(d.gotcha->GatchaButtonObject->active_self());
  EXPECT_FALSE(d.gotcha->Complete->active_self());

  // Closing the result puts it away and brings the way back again.
  d.gotcha->CloseDraw();
  EXPECT_FALSE(d.gotcha->GatchaButtonObject->active_self());
  EXPECT_TRUE(d.gotcha->BackButton->active_self());
}

TEST(SkinDraw, TheLastSkinsCloseTheDraw) {
  // Four left empties the list with every slot filled; two left runs out of skins before slots, so
  // slots 2 and 3 stay empty.
  for (int left : {4, 2}) {
    ShopFixture f;
    f.own_skins({});
    for (int i = left; i < 45; ++i) f.record().SkinOpenList[i].IsUnlock = true;
    DrawScreen d(f);
    d.gotcha->UHaveMoney();
    EXPECT_EQ(unlocked(f.record()).size(), 45u) << left;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.card(i).empty(), i >= left) << left << " slot " << i;
    EXPECT_TRUE(d.gotcha->Complete->active_self());
    EXPECT_FALSE(d.gotcha->GatchaPayButton->interactable);
    EXPECT_EQ(f.saves, 1);
    d.gotcha->Gatcha();  // nothing left: nothing drawn, nothing saved
    EXPECT_EQ(f.saves, 1);
  }
}

TEST(SkinDraw, EverythingOwnedShowsCompleteOnOpening) {
  ShopFixture f;
  f.own_skins({});
  for (auto& s : f.record().SkinOpenList) s.IsUnlock = true;
  DrawScreen d(f);
  EXPECT_TRUE(d.gotcha->GatchaList.empty());
  EXPECT_TRUE(d.gotcha->Complete->active_self());
  EXPECT_FALSE(d.gotcha->GatchaPayButton->interactable);
}

TEST(SkinDraw, ASkinWithoutACardIsUnlockedAndLoggedWithNoCard) {
  ShopFixture f;
  f.own_skins({});
  for (int i = 0; i < 43; ++i) f.record().SkinOpenList[i].IsUnlock = true;  // 43 and 44 left
  DrawScreen d(f, 44);  // no card for 44
  d.gotcha->UHaveMoney();
  EXPECT_TRUE(f.record().SkinOpenList[44].IsUnlock);
  EXPECT_TRUE(f.record().SkinOpenList[43].IsUnlock);
  EXPECT_TRUE(f.logged("Cardlist has no card for skin 44"));
  int cards = 0;
  for (int i = 0; i < 4; ++i) cards += d.card(i).empty() ? 0 : 1;
  // Two skins were unlocked but only 43 has a card to show.
  EXPECT_EQ(cards, 1);
  // Either skin may be drawn first, so Card43 may sit in slot 0 or slot 1.
  EXPECT_EQ(d.card(0) == "Card43" || d.card(1) == "Card43", true);
}

TEST(SkinDraw, EmptyCardClearsItsSlot) {
  ShopFixture f;
  f.own_skins({});
  DrawScreen d(f);
  d.gotcha->UHaveMoney();
  for (auto& slot : d.gotcha->Slot) slot->add_component<EmptyCard>().DeleteChilds();
  // Checking a frame later holds whether the children go at once or at the end of the frame.
  f.e.run(1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d.card(i), "") << i;
}

}  // namespace
}  // namespace cadence::shop::testing
