/*
 * Lets the player page through a character's palettes and confirm one; the pager, the panels and
 * the confirm button meet only in the shared CharaMgr instance. The pager writes skinnumber there,
 * the panel on show turns it into PaletteOK from the record's ownership, and the confirm button
 * reads PaletteOK each frame. OkButton then copies charanumber and skinnumber into the user
 * record. A change therefore reaches the button only after the panel and then the button have
 * updated.
 */
#include "shop/palettes.h"

#include <fmt/format.h>

#include "engine/ui/rect_transform.h"
#include "player/chara_mgr.h"
#include "shop/character_shop.h"

namespace cadence::shop {

using player::Character;
using player::CharaMgr;
using player::Skin;
using player::UserDataManager;

void PaletteManager::reflect(Reflect<PaletteManager>& r) {
  r.name("PaletteManager")
      .field("Colorlist", &PaletteManager::Colorlist)
      .field("selectedOption", &PaletteManager::selectedOption)
      .operation("NextOption", &PaletteManager::NextOption)
      .operation("BackOption", &PaletteManager::BackOption)
      .operation("UpdatePalette", &PaletteManager::UpdatePalette)
      .operation("ChooseOption", &PaletteManager::ChooseOption);
}

void PaletteManager::start() { UpdatePalette(selectedOption); }

void PaletteManager::update() {
  CharaMgr* m = CharaMgr::instance.get();
  if (!m || m->skinnumber == selectedOption) return;
  // A number outside Colorlist leaves both the selected option and the preview as they were.
  if (m->skinnumber >= 0 && m->skinnumber < static_cast<int>(Colorlist.size())) {
    selectedOption = m->skinnumber;
    UpdatePalette(selectedOption);
  }
}

void PaletteManager::go_to(int option) {
  int n = static_cast<int>(Colorlist.size());
  // The remainder of a negative number is negative in C++, so n is added before the second
  // remainder: with five previews −1 gives 4 and 5 gives 0. An empty list gives 0 instead of
  // dividing by zero.
  selectedOption = n > 0 ? ((option % n) + n) % n : 0;
  // Without this write the next update would find the old skinnumber and turn the pager back.
  if (CharaMgr* m = CharaMgr::instance.get()) m->skinnumber = selectedOption;
  UpdatePalette(selectedOption);
}

// Both step from the palette the selection state holds, which the tabs may have reset since the last step.
void PaletteManager::NextOption() {
  CharaMgr* m = CharaMgr::instance.get();
  go_to((m ? m->skinnumber : selectedOption) + 1);
}

void PaletteManager::BackOption() {
  CharaMgr* m = CharaMgr::instance.get();
  go_to((m ? m->skinnumber : selectedOption) - 1);
}

void PaletteManager::ChooseOption(int option) { go_to(option); }

void PaletteManager::UpdatePalette(int option) {
  // An option outside the list hides all the previews.
  for (size_t i = 0; i < Colorlist.size(); ++i)
    if (GameObject* o = Colorlist[i].get()) o->set_active(static_cast<int>(i) == option);
}

void PaletteShop::reflect(Reflect<PaletteShop>& r) {
  r.name("PaletteShop")
      .field("LockedTint", &PaletteShop::LockedTint)
      .operation("skinby01", &PaletteShop::skinby01)
      .operation("skinby02", &PaletteShop::skinby02)
      .operation("skinby03", &PaletteShop::skinby03)
      .operation("skinby04", &PaletteShop::skinby04)
      .operation("skinby05", &PaletteShop::skinby05);
}

void PaletteShop::read_ownership() {
  for (int p = 0; p < player::kPalettesPerCharacter; ++p) {
    bool owned = skins_.owned(skin_position(character_, p), game_object());
    // Entries 2p and 2p + 1 belong together: p = 2 sets buttons 4 and 5.
    for (int twin = 0; twin < 2; ++twin)
      if (Button* b = buttons[2 * p + twin].get()) set_usable(*b, owned, LockedTint);
  }
}

void PaletteShop::start() { read_ownership(); }

void PaletteShop::update() {
  CharaMgr* m = CharaMgr::instance.get();
  // Asked again each frame, so PaletteOK follows an unlock as well as a step of the pager. A
  // number out of range leaves PaletteOK unchanged.
  if (m && m->skinnumber >= 0 && m->skinnumber < player::kPalettesPerCharacter) skinby(m->skinnumber);
}

void PaletteShop::skinby(int p) {
  if (p < 0 || p >= player::kPalettesPerCharacter) return;
  bool owned = skins_.owned(skin_position(character_, p), game_object());
  if (CharaMgr* m = CharaMgr::instance.get()) m->PaletteOK = owned;
}

template <int N>
void PaletteShopN<N>::reflect(Reflect<PaletteShopN<N>>& r) {
  r.name(fmt::format("PaletteShop{}", N)).template base<PaletteShop>();
  for (int p = 1; p <= 5; ++p) {
    // The field name carries character and palette: for N = 3 and p = 2, Skin302 is entry 2 and
    // Skinr302 entry 3.
    r.field(fmt::format("Skin{}0{}", N, p), &PaletteShop::buttons, 2 * (p - 1));
    r.field(fmt::format("Skinr{}0{}", N, p), &PaletteShop::buttons, 2 * (p - 1) + 1);
  }
  for (int p = 1; p <= 5; ++p) {
    r.field(fmt::format("Skins{}0{}", N, p), &PaletteShop::objects, 2 * (p - 1));
    r.field(fmt::format("Skinsr{}0{}", N, p), &PaletteShop::objects, 2 * (p - 1) + 1);
  }
}

// The body of reflect is only in this file, so each character number needs its instantiation here
// to link elsewhere.
template class PaletteShopN<1>;
template class PaletteShopN<2>;
template class PaletteShopN<3>;
template class PaletteShopN<4>;
template class PaletteShopN<5>;
template class PaletteShopN<6>;
template class PaletteShopN<7>;
template class PaletteShopN<8>;
template class PaletteShopN<9>;

void ButtonActive::reflect(Reflect<ButtonActive>& r) {
  r.name("ButtonActive").operation("OkButton", &ButtonActive::OkButton);
}

void ButtonActive::update() {
  CharaMgr* m = CharaMgr::instance.get();
  bool ok = m && m->PaletteOK;
  if (Button* b = game_object().get_component<Button>()) b->interactable = ok;
  // Placed as the interface places elements: a rectangle ignores its transform's position.
  set_ui_local_position(game_object(), ok ? Vec3{0, 0, 0} : Vec3{0, -1000, 0});
}

void ButtonActive::OkButton() {
  CharaMgr* m = CharaMgr::instance.get();
  if (!m) return;
  // charanumber counts from 0 here, while the ownership functions count characters from 1. Both
  // numbers are checked before either is written, so the record never takes half a choice.
  if (m->charanumber < 0 || m->charanumber >= player::kCharacterCount || m->skinnumber < 0 ||
      m->skinnumber >= player::kPalettesPerCharacter) {
    engine().log().warning(fmt::format("character {} palette {} is no palette to confirm", m->charanumber,
                                       m->skinnumber),
                           game_object());
    return;
  }
  auto& record = UserDataManager::Instance().User();
  record.CurrentCharacter = static_cast<Character>(m->charanumber);
  record.CurrentSkin = static_cast<Skin>(m->skinnumber);
}

}  // namespace cadence::shop
