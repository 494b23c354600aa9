/*
 * Runs the inventory screen, where owned characters can be picked and looked at. On start it binds
 * the tabs, locks what the player does not own and switches on the current character's tab.
 * Picking a character passes its index to CharaMgr and shows the matching pictures and palettes.
 * The tab, gauge and tint helpers are shared with the shop. Switching mirrors the manager's click
 * flag in a pair of objects.
 */
#include "shop/inventory.h"

#include <fmt/format.h>

#include "player/chara_mgr.h"
#include "shop/character_shop.h"
#include "shop/ownership.h"

namespace cadence::shop {

using player::CharaMgr;
using player::UserDataManager;

void InventoryManager::reflect(Reflect<InventoryManager>& r) {
  r.name("InventoryManager")
      .field("click", &InventoryManager::click)
      .field("Sprites", &InventoryManager::Sprites)
      .field("Selected", &InventoryManager::Selected)
      .field("Preview", &InventoryManager::Preview)
      .field("OKButton", &InventoryManager::OKButton)
      .field("LifeGauge", &InventoryManager::LifeGauge)
      .field("AutoGauge", &InventoryManager::AutoGauge)
      .field("RangeGauge", &InventoryManager::RangeGauge)
      .field("Palettes", &InventoryManager::Palettes)
      .field("LockedTint", &InventoryManager::LockedTint);
  for (size_t i = 0; i < 9; ++i) r.field(fmt::format("Char0{}", i + 1), &InventoryManager::Char, i);
  for (size_t i = 0; i < 9; ++i) r.field(fmt::format("ButtonDisabler{}", i + 1), &InventoryManager::ButtonDisabler, i);
  for (size_t i = 0; i < 9; ++i) r.field(fmt::format("chara0{}", i + 1), &InventoryManager::chara, i);
  r.operation("setnumber", &InventoryManager::setnumber)
      .operation("SetLife", &InventoryManager::SetLife)
      .operation("SetAuto", &InventoryManager::SetAuto)
      .operation("SetRange", &InventoryManager::SetRange)
      .operation("SkinnumberReset", &InventoryManager::SkinnumberReset)
      .operation("CharaUpdate", &InventoryManager::CharaUpdate)
      .operation("clicked", &InventoryManager::clicked);
}

void InventoryManager::awake() {
  if (CharaMgr* m = CharaMgr::instance.get()) m->skinnumber = 0;
}

// Reads ownership once, from start; a later change needs another call. ButtonDisabler objects are
// shown for owned characters, while tabs and buttons of the others are locked and tinted.
void InventoryManager::read_ownership() {
  for (int n = 1; n <= 9; ++n) {
    bool owned = character_owned(n);
    if (GameObject* d = ButtonDisabler[n - 1].get()) d->set_active(owned);
    if (Toggle* t = Char[n - 1].get()) set_usable(*t, owned, LockedTint);
    if (Button* b = chara[n - 1].get()) set_usable(*b, owned, LockedTint);
  }
}

void InventoryManager::start() {
  // Must precede the loop below: when the current tab comes on, the listener switches off
  // whichever tab the scene had lit.
  bind_tabs(Char);
  read_ownership();
  int current = static_cast<int>(UserDataManager::Instance().User().CurrentCharacter);
  if (CharaMgr* m = CharaMgr::instance.get()) m->charanumber = current;
  // A current character of -1, or one without a sprite, leaves the tabs as the scene set them. A
  // value of 2 lights Char[2], whose ownership number is 3.
  if (current >= 0 && current < static_cast<int>(Sprites.size()))
    for (int i = 0; i < 9; ++i)
      if (Toggle* t = Char[i].get()) t->set_is_on(i == current);
}

// Changes only what is being looked at; the record's CurrentCharacter stays as it is.
void InventoryManager::setnumber(int a) {
  ButtonNumber = a;
  if (CharaMgr* m = CharaMgr::instance.get()) m->charanumber = a;
  engine().log().info(std::to_string(a), game_object());
  for (auto* list : {&Sprites, &Selected, &Preview, &Palettes}) show_only(*list, a);
}

void InventoryManager::SetLife(int b) {
  LifeNumber = b;
  show_gauge(LifeGauge, b);
}
void InventoryManager::SetAuto(int c) {
  AutoNumber = c;
  show_gauge(AutoGauge, c);
}
void InventoryManager::SetRange(int d) {
  RangeNumber = d;
  show_gauge(RangeGauge, d);
}

// Returns to skin 0, as awake does when the screen loads, so a skin number picked for one
// character is not carried to another.
void InventoryManager::SkinnumberReset() {
  if (CharaMgr* m = CharaMgr::instance.get()) m->skinnumber = 0;
}

void InventoryManager::CharaUpdate() { UserDataManager::Save(); }

void Switching::reflect(Reflect<Switching>& r) { r.name("Switching").field("sprite", &Switching::sprite); }

void Switching::awake() {
  if (GameObject* o = engine().find("InventoryManager")) {
    if (InventoryManager* m = o->get_component<InventoryManager>()) inven = *m;
  }
  if (!inven) engine().log().warning("no object \"InventoryManager\" with an InventoryManager", game_object());
  show();
}

void Switching::on_enable() {
  for (auto& s : sprite)
    if (GameObject* o = s.get()) o->set_active(false);
}

// Needs two entries: sprite[1] shows while click is true, sprite[0] while it is false. It reads
// the flag only when called, so it does not follow later clicks by itself.
void Switching::show() {
  InventoryManager* m = inven.get();
  if (!m || sprite.size() < 2) return;
  if (GameObject* on = sprite[1].get()) on->set_active(m->click);
  if (GameObject* off = sprite[0].get()) off->set_active(!m->click);
}

}  // namespace cadence::shop
