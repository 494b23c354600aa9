/*
 * Drives the shop's popup and its character-taking components through a headless engine, then
 * checks what they leave in the settings, the account record and the objects on show. The popup
 * tests pin the wall clock and store a moment under one settings key before the frame in which the
 * component decides. In the character tests, Paid() sets a flag in the record and raises Reboot on
 * the shared ShopSys; the next frame refreshes cards and take buttons and lowers it. So a check
 * made before that frame sees the flag changed but the cards still old.
 */
#include "shop/character_shop.h"

#include <gtest/gtest.h>

#include "shop_fixture.h"

namespace cadence::shop::testing {
namespace {

using namespace std::chrono;

struct PopupCase {
  const char* name;
  std::optional<std::string> stored;  // the value under "24", or none
  hours since_stored;                 // how long ago it was stored (negative: in the future)
  bool shown;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure,
  // where it would otherwise dump the struct's bytes.
  friend void PrintTo(const PopupCase& c, std::ostream* os) { *os << c.name; }
};

class ShopPopupTest : public ::testing::TestWithParam<PopupCase> {};

TEST_P(ShopPopupTest, ShowsFromTwoWholeDaysOnAndForWhatDoesNotRead) {
  const PopupCase& c = GetParam();
  ShopFixture f;
  auto stored_at = sys_days{2026y / December / 20} + hours{9};
  // The clock is set relative to the stored moment: an offset of -1 hour puts it at 08:00, before
  // the 09:00 that was stored.
  f.e->wall_clock().set_fixed(stored_at + c.since_stored);
  if (c.stored) f.e->settings().set_string(ShopPopup::kKey, *c.stored);
  GameObject& pop = f.object("Pop");
  // Starts in the opposite state to the expected one, so the check passes only if the component
  // really switched the object.
  pop.set_active(!c.shown);
  f.object("Popup").add_component<ShopPopup>().ShopPop = pop;
  f.e.run(1);
  EXPECT_EQ(pop.active_self(), c.shown);
}

// The limit is inclusive: 47 hours still hides the popup, 48 shows it. The local_text_form case is
// one hour old, so it would stay hidden if its text were read as a time; being shown proves it was
// not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShopPopupTest,
    ::testing::Values(PopupCase{"never_dismissed", std::nullopt, hours{0}, true},
                      PopupCase{"just_now", "2026-12-20T09:00:00Z", hours{0}, false},
                      PopupCase{"after_47_hours", "2026-12-20T09:00:00Z", hours{47}, false},
                      PopupCase{"after_48_hours", "2026-12-20T09:00:00Z", hours{48}, true},
                      PopupCase{"a_week_later", "2026-12-20T09:00:00Z", hours{24 * 7}, true},
                      PopupCase{"stored_in_the_future", "2026-12-20T09:00:00Z", hours{-1}, true},
                      PopupCase{"local_text_form", "12/20/2026 9:00:00 AM", hours{1}, true},
                      PopupCase{"empty", "", hours{1}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShopPopup, DismissingStoresTheMomentAndKeepsThePopupAwayUntil48Hours) {
  ShopFixture f;
  // Starting at 23:30 separates elapsed time from calendar days: 47 h 59 min later it is 23:29 on
  // June 3, two dates on, and the popup must still stay away.
  auto t = sys_days{2026y / June / 1} + hours{23} + minutes{30};
  f.e->wall_clock().set_fixed(t);
  GameObject& pop = f.object("Pop");
  auto& popup = f.object("Popup").add_component<ShopPopup>();
  popup.ShopPop = pop;
  f.e.run(1);
  ASSERT_TRUE(pop.active_self());
  popup.NoPopTwentyFour();
  EXPECT_FALSE(pop.active_self());
  EXPECT_EQ(f.e->settings().get_string(ShopPopup::kKey), "2026-06-01T23:30:00Z");
  EXPECT_EQ(popup.Today, "2026-06-01T23:30:00Z");
  // Saved, not only set: a fresh settings read sees it.
  EXPECT_TRUE(std::filesystem::exists(f.e.data_dir() / "settings.json"));

  // 48 hours is written in minutes because both pairs need the same type for the braced list to be
  // deduced; hours plus minutes already gives minutes.
  for (auto [after, shown] : {std::pair{hours{47} + minutes{59}, false}, std::pair{minutes{48 * 60}, true}}) {
    f.e->wall_clock().set_fixed(t + after);
    // A new popup for each pass has to decide from the stored setting, not from what the dismissed
    // component remembers.
    GameObject& again = f.object("Pop2");
    f.object("Popup2").add_component<ShopPopup>().ShopPop = again;
    f.e.run(1);
    EXPECT_EQ(again.active_self(), shown) << after.count() << " minutes";
  }
}

// A shop screen: the tabs' take buttons, one card per character and each character's take handler.
struct ShopScreen {
  // Wires the whole screen first and runs a single frame last, so the components meet their
  // references already set in that frame.
  explicit ShopScreen(ShopFixture& f) {
    f.object("ShopSys").add_component<ShopSys>();
    GameObject& sw = f.object("ShopSwitch");
    shop_switch = &sw.add_component<ShopSwitch>();
    // The array counts from 0 and characters from 1: chara[3] is the take button of character 4.
    for (int n = 0; n < 9; ++n) shop_switch->chara[n] = f.button("take" + std::to_string(n + 1));
    GameObject& cards = f.object("Cards");
    for (int n = 1; n <= 9; ++n) {
      GameObject& card = f.object("Card" + std::to_string(n), &cards);
      auto& b = card.add_component<BuyActive>();
      b.CharaName = n;
      b.Buy = f.object("Buy", &card);
      b.Purchased = f.object("Purchased", &card);
      buy.push_back(&b);
    }
    shop = &cards.add_component<CharaShop>();
    // CharaTake needs its number at compile time, so a fold over 0 … 7 calls make_taker<2> to
    // make_taker<9>. The comma fold runs left to right, which fixes the order: takers[i] belongs
    // to character i + 2, so takers[7] is character 9.
    [&]<int... N>(std::integer_sequence<int, N...>) { (takers.push_back(&make_taker<N + 2>(f)), ...); }
    (std::make_integer_sequence<int, 8>{});
    f.e.run(1);
  }
  // Character N's take handler with its hidden marker as first child.
  template <int N>
  static CharaTake<N>& make_taker(ShopFixture& f) {
    auto& t = f.object("Take" + std::to_string(N)).add_component<CharaTake<N>>();
    // Has to be the first child, because the test looks the marker up with child(0).
    GameObject& marker = f.object("Buyed", &t.game_object());
    marker.set_active(false);
    t.Buyed = marker;
    return t;
  }
  // Plain pointers to components held by the fixture's engine, so a screen must not be used after
  // its fixture is gone.
  ShopSwitch* shop_switch;
  CharaShop* shop;
  std::vector<BuyActive*> buy;
  std::vector<CharaBase*> takers;  // characters 2 … 9
};

TEST(CharacterShop, TakingACharacterMarksItAtOnceAndEveryCardRefreshesOnTheNextFrame) {
  ShopFixture f;
  f.record().Chara01 = true;
  ShopScreen s(f);
  ASSERT_EQ(s.shop->_btnActives.size(), 9u);
  EXPECT_FALSE(s.shop_switch->chara[0]->interactable);
  EXPECT_TRUE(s.shop_switch->chara[3]->interactable);
  EXPECT_TRUE(s.buy[3]->Buy->active_self());

  s.takers[2]->Paid();  // character 4
  EXPECT_TRUE(f.record().Chara04);
  EXPECT_TRUE(ShopSys::instance->Reboot);
  EXPECT_TRUE(s.takers[2]->game_object().child(0)->active_self());
  EXPECT_TRUE(s.buy[3]->Buy->active_self()) << "the cards wait for the next frame";

  f.e.run(1);
  EXPECT_FALSE(ShopSys::instance->Reboot);
  EXPECT_FALSE(s.buy[3]->Buy->active_self());
  EXPECT_TRUE(s.buy[3]->Purchased->active_self());
  EXPECT_FALSE(s.shop_switch->chara[3]->interactable);
  // Characters 1 and 4 are left out: 1 was owned from the start and 4 has just been taken.
  for (int n : {2, 3, 5, 6, 7, 8, 9}) EXPECT_TRUE(s.shop_switch->chara[n - 1]->interactable) << n;
  EXPECT_EQ(f.saves, 0) << "taking does not save; the shop's save button does";
  s.shop_switch->CharaUpdate();
  EXPECT_EQ(f.saves, 1);
}

TEST(CharacterShop, TheLastCharactersTakeTheirOwnFlagAndTheirButtonsCloseToo) {
  ShopFixture f;
  ShopScreen s(f);
  s.takers[7]->Paid();  // character 9
  UserData& r = f.record();
  EXPECT_TRUE(r.Chara09);
  EXPECT_FALSE(r.Chara08 || r.Chara07 || r.Chara01);
  EXPECT_TRUE(ShopSys::owned(9));
  // The setter reaches the same record flag that Paid() set. It is put back below because the
  // checks after the frame need character 9 owned.
  ShopSys::set_owned(9, false);
  EXPECT_FALSE(r.Chara09);
  ShopSys::set_owned(9, true);
  f.e.run(1);
  EXPECT_FALSE(s.shop_switch->chara[8]->interactable);
  EXPECT_TRUE(s.buy[8]->Purchased->active_self());
  // Numbers outside 1 … 9 are answered as not owned.
  EXPECT_FALSE(ShopSys::owned(0));
  EXPECT_FALSE(ShopSys::owned(10));
}

TEST(CharacterShop, TheFirstCharacterIsNotHandedOutByTheShop) {
  ShopFixture f;
  f.object("ShopSys").add_component<ShopSys>();
  auto& first = f.object("T1").add_component<Chara_01>();
  f.e.run(1);
  // Unlike the handlers of characters 4 and 9 above, this one leaves the record alone and asks for
  // no refresh.
  first.Paid();
  EXPECT_FALSE(f.record().Chara01);
  EXPECT_FALSE(ShopSys::instance->Reboot);
}

TEST(CharacterShop, TabsShowOneCharacterAndGaugesShowTheirValue) {
  ShopFixture f;
  auto& sw = f.object("ShopSwitch").add_component<ShopSwitch>();
  for (int i = 0; i < 4; ++i) {
    sw.Sprites.emplace_back(f.object("s"));
    sw.purchased.emplace_back(f.object("p"));
    sw.LifeGauge.emplace_back(f.object("g"));
  }
  // No frame runs in this test: both setters must switch the objects during the call itself.
  sw.setnumber(2);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(sw.Sprites[i]->active_self(), i == 2);
    EXPECT_EQ(sw.purchased[i]->active_self(), i == 2);
  }
  // With 3, segments 0 to 2 light up. 9 exceeds the four segments: all light, and LifeNumber still
  // keeps 9 rather than being cut to 4.
  for (int value : {0, 3, 4, 9}) {
    sw.SetLife(value);
    EXPECT_EQ(sw.LifeNumber, value);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sw.LifeGauge[i]->active_self(), i < value) << value << " " << i;
  }
}

}  // namespace
}  // namespace cadence::shop::testing
