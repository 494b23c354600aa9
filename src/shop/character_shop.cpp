/*
 * Runs the character shop: tabs pick the pictures and gauges on show, take handlers grant
 * characters, and cards follow ownership. A take writes the flag in the live record and raises
 * ShopSys::Reboot; CharaShop::update sees it, refreshes every collected card, and lowers it. Each
 * card also has ShopSwitch bring the take buttons into line. Taking does not save;
 * ShopSwitch::CharaUpdate does. The pop-up stands apart and depends only on a stored time and the
 * wall clock.
 */
#include "shop/character_shop.h"

#include <fmt/format.h>

#include "engine/ui/image.h"
#include "engine/wall_clock.h"
#include "player/chara_mgr.h"
#include "shop/ownership.h"

namespace cadence::shop {

using player::CharaMgr;
using player::UserDataManager;

void ShopSys::reflect(Reflect<ShopSys>& r) { r.name("ShopSys").field("Reboot", &ShopSys::Reboot); }

void ShopSys::awake() {
  // A second ShopSys fails the claim and returns here, so it never asks for its object to be kept
  // across scenes.
  if (!instance.claim(*this, SecondInstance::KeepUnregistered)) return;
  engine().scenes().dont_destroy_on_load(game_object());
}

bool ShopSys::owned(int n) { return character_owned(n); }

void ShopSys::set_owned(int n, bool value) {
  // A number for which character_flag gives null is ignored without a message.
  if (bool* f = character_flag(UserDataManager::Instance().User(), n)) *f = value;
}

// With five segments, a value of 3 lights 0, 1 and 2. Zero or less lights none, and a value above
// the count lights them all.
void show_gauge(const std::vector<Ref<GameObject>>& segments, int value) {
  for (size_t i = 0; i < segments.size(); ++i)
    if (GameObject* s = segments[i].get()) s->set_active(static_cast<int>(i) < value);
}

void set_usable(Selectable& widget, bool usable, Color locked) {
  widget.interactable = usable;
  if (Image* picture = widget.game_object().get_component<Image>()) picture->color = usable ? Color{} : locked;
}

// An index outside the list, such as -1, hides every entry.
void show_only(const std::vector<Ref<GameObject>>& objects, int index) {
  for (size_t i = 0; i < objects.size(); ++i)
    if (GameObject* o = objects[i].get()) o->set_active(static_cast<int>(i) == index);
}

void bind_tabs(const std::array<Ref<Toggle>, 9>& tabs) {
  for (size_t i = 0; i < tabs.size(); ++i) {
    Toggle* tab = tabs[i].get();
    if (!tab) continue;
    // Each listener keeps its own copy of the nine Refs. Every call adds listeners again, so bind
    // a row once. If tab 0 is on and tab 3 comes on, 0 is switched off without an event, so this
    // listener is not entered again for it.
    tab->on_value_changed.add_listener([tabs, i](const bool& on) {
      if (on) {
        for (size_t j = 0; j < tabs.size(); ++j)
          if (Toggle* other = tabs[j].get(); other && j != i) other->set_is_on_without_notify(false);
        return;
      }
      // An off event is accepted while another tab is on. Pressing the lit tab leaves none on, so
      // it is put back, again without an event.
      for (const auto& t : tabs)
        if (t && t->is_on()) return;
      if (Toggle* self = tabs[i].get()) self->set_is_on_without_notify(true);
    });
  }
}

void ShopSwitch::reflect(Reflect<ShopSwitch>& r) {
  r.name("ShopSwitch")
      .field("Startshop", &ShopSwitch::Startshop)
      .field("click", &ShopSwitch::click)
      .field("Sprites", &ShopSwitch::Sprites)
      .field("Selected", &ShopSwitch::Selected)
      .field("purchased", &ShopSwitch::purchased)
      .field("Preview", &ShopSwitch::Preview)
      .field("LifeGauge", &ShopSwitch::LifeGauge)
      .field("AutoGauge", &ShopSwitch::AutoGauge)
      .field("RangeGauge", &ShopSwitch::RangeGauge);
  // Index 0 becomes "Char01" and index 8 "Char09". The fixed 0 in the name only suits single
  // digits.
  for (size_t i = 0; i < 9; ++i) {
    r.field(fmt::format("Char0{}", i + 1), &ShopSwitch::Char, i);
    r.field(fmt::format("chara0{}", i + 1), &ShopSwitch::chara, i);
  }
  r.operation("clicked", &ShopSwitch::clicked)
      .operation("setnumber", &ShopSwitch::setnumber)
      .operation("ButtonUpdate", &ShopSwitch::ButtonUpdate)
      .operation("CharaUpdate", &ShopSwitch::CharaUpdate)
      .operation("SetLife", &ShopSwitch::SetLife)
      .operation("SetAuto", &ShopSwitch::SetAuto)
      .operation("SetRange", &ShopSwitch::SetRange);
}

void ShopSwitch::start() {
  Startshop = true;
  // Bound before the first tab is switched on below, so that its event already goes through the
  // listener and clears the others.
  bind_tabs(Char);
  // Ownership numbers run from 1 to 9 while the arrays start at 0, so character 9 uses chara[8].
  for (int n = 1; n <= 9; ++n)
    if (Button* b = chara[n - 1].get()) b->interactable = !character_owned(n);
  if (CharaMgr* m = CharaMgr::instance.get())
    m->charanumber = static_cast<int>(UserDataManager::Instance().User().CurrentCharacter);
  if (Toggle* t = Char[0].get()) t->set_is_on(true);
}

// Takes a zero-based index, unlike the ownership numbers: 0 shows the first entry of all four
// lists.
void ShopSwitch::setnumber(int a) {
  ButtonNumber = a;
  engine().log().info(std::to_string(a), game_object());
  for (auto* list : {&Sprites, &Selected, &Preview, &purchased}) show_only(*list, a);
}

void ShopSwitch::ButtonUpdate() {
  engine().log().info("ButtonUpdate 작동", game_object());
  for (int n = 1; n <= 9; ++n)
    if (Button* b = chara[n - 1].get()) b->interactable = !character_owned(n);
}

void ShopSwitch::CharaUpdate() { UserDataManager::Save(); }

void ShopSwitch::SetLife(int b) {
  LifeNumber = b;
  show_gauge(LifeGauge, b);
}
void ShopSwitch::SetAuto(int c) {
  AutoNumber = c;
  show_gauge(AutoGauge, c);
}
void ShopSwitch::SetRange(int d) {
  RangeNumber = d;
  show_gauge(RangeGauge, d);
}

void BuyActive::reflect(Reflect<BuyActive>& r) {
  r.name("BuyActive")
      .field("CharaName", &BuyActive::CharaName)
      .field("Buy", &BuyActive::Buy)
      .field("Purchased", &BuyActive::Purchased)
      .field("OnEff", &BuyActive::OnEff)
      .field("shopswitch", &BuyActive::shopswitch)
      .operation("Reflesh", &BuyActive::Reflesh);
}

// Also runs from on_enable, which may come before CharaShop has handed over the switch; the card
// then updates only its own objects.
void BuyActive::Reflesh() {
  if (ShopSwitch* s = shopswitch.get()) s->ButtonUpdate();
  bool owned = character_owned(CharaName);
  if (GameObject* b = Buy.get()) b->set_active(!owned);
  if (GameObject* p = Purchased.get()) p->set_active(owned);
  if (GameObject* e = OnEff.get()) e->set_active(owned);
}

void CharaShop::reflect(Reflect<CharaShop>& r) {
  r.name("CharaShop").operation("FindButtonActive", &CharaShop::FindButtonActive);
}

void CharaShop::FindButtonActive() {
  // Cleared first, so calling this again rebuilds the list instead of doubling it.
  _btnActives.clear();
  for (BuyActive* card : game_object().get_components_in_children<BuyActive>(true)) _btnActives.emplace_back(*card);
  ShopSwitch* s = nullptr;
  if (GameObject* o = engine().find("ShopSwitch")) s = o->get_component<ShopSwitch>();
  if (!s) engine().log().warning("no object \"ShopSwitch\" with a ShopSwitch: the cards refresh alone", game_object());
  // Replaces the switch of every card, also with an empty Ref when none was found, so a card never
  // keeps an older one.
  for (auto& card : _btnActives)
    if (BuyActive* c = card.get()) c->shopswitch = s ? Ref<ShopSwitch>(*s) : Ref<ShopSwitch>();
}

void CharaShop::update() {
  ShopSys* sys = ShopSys::instance.get();
  if (!sys || !sys->Reboot) return;
  for (auto& card : _btnActives)
    if (BuyActive* c = card.get()) c->Reflesh();
  // Lowered after the whole loop, so several takes before this update cost one refresh. The first
  // CharaShop to update uses up the request.
  sys->Reboot = false;
}

void CharaBase::reflect(Reflect<CharaBase>& r) {
  r.name("Chara_01").operation("Paid", &CharaBase::Paid).operation("Chara01Paid", &CharaBase::Paid);
}

template <int N>
void CharaTake<N>::reflect(Reflect<CharaTake<N>>& r) {
  // For N = 2 this registers "Chara_02" with the operation "Chara02Paid". Scene data refers to
  // these names, so N must stay a single digit to keep the pattern.
  r.name(fmt::format("Chara_0{}", N))
      .template base<CharaBase>()
      .field("Buyed", &CharaTake<N>::Buyed)
      .operation(fmt::format("Chara0{}Paid", N), &CharaTake<N>::Paid);
}

template <int N>
void CharaTake<N>::Paid() {
  ShopSys::set_owned(N, true);
  // Without a ShopSys the character is still granted; only the cards' refresh is left out.
  if (ShopSys* sys = ShopSys::instance.get()) sys->Reboot = true;
  if (GameObject* b = Buyed.get()) b->set_active(true);
}

// The template bodies live in this source file, so each number used elsewhere must be instantiated
// here. There is no 1, because Chara_01 is the plain CharaBase.
template class CharaTake<2>;
template class CharaTake<3>;
template class CharaTake<4>;
template class CharaTake<5>;
template class CharaTake<6>;
template class CharaTake<7>;
template class CharaTake<8>;
template class CharaTake<9>;

void ShopPopup::reflect(Reflect<ShopPopup>& r) {
  r.name("ShopPopup")
      .field("ShopPop", &ShopPopup::ShopPop)
      .field("Today", &ShopPopup::Today)
      .operation("NoPopTwentyFour", &ShopPopup::NoPopTwentyFour);
}

void ShopPopup::start() {
  // Showing is the default: a missing key, an unreadable time and a future time all leave it true.
  bool show = true;
  Settings& settings = engine().settings();
  if (settings.has_key(kKey)) {
    std::string text = settings.get_string(kKey, "");
    engine().log().info(text, game_object());
    auto then = WallClock::parse_iso_utc(text);
    auto now = engine().wall_clock().now();
    if (!then) {
      engine().log().warning(fmt::format("settings key \"{}\": \"{}\" is not an ISO-8601 UTC time; the shop pop-up "
                                         "shows",
                                         kKey, text),
                             game_object());
    } else if (*then > now) {
      engine().log().warning(fmt::format("settings key \"{}\": {} lies in the future; the shop pop-up shows", kKey,
                                         text),
                             game_object());
    } else {
      // Rounds down to full days: 47 hours give 1 and keep the pop-up away, 48 hours give 2 and
      // show it.
      auto whole_days = std::chrono::floor<std::chrono::days>(now - *then).count();
      engine().log().info(std::to_string(whole_days), game_object());
      show = whole_days > 1;
    }
  }
  if (GameObject* p = ShopPop.get()) p->set_active(show);
}

void ShopPopup::NoPopTwentyFour() {
  if (GameObject* p = ShopPop.get()) p->set_active(false);
  // Must be written in the form that parse_iso_utc reads back in start. The settings are saved at
  // once, so the pause also holds after a restart.
  Today = WallClock::iso_utc(engine().wall_clock().now());
  engine().settings().set_string(kKey, Today);
  engine().settings().save();
}

}  // namespace cadence::shop
