/*
 * Hands the shop's component classes to the global type registry under the module name "shop". It
 * is one straight run of `add` calls, one for each listed type, and keeps no state of its own
 * afterwards.
 */
#include "shop/types.h"

#include "engine/reflect.h"
#include "shop/chara_select.h"
#include "shop/character_shop.h"
#include "shop/inventory.h"
#include "shop/palettes.h"
#include "shop/reskin.h"
#include "shop/skin_draw.h"

namespace cadence::shop {

void register_shop_types() {
  auto m = TypeRegistry::global().module("shop");
  m.add<ShopSys>();
  m.add<charaselectplus>();
  m.add<SelectChar>();
  m.add<CharaLast>();
  m.add<Skip>();
  m.add<ShopSwitch>();
  m.add<BuyActive>();
  m.add<CharaShop>();
  m.add<CharaBase>();
  m.add<Chara_02>();
  m.add<Chara_03>();
  m.add<Chara_04>();
  m.add<Chara_05>();
  m.add<Chara_06>();
  m.add<Chara_07>();
  m.add<Chara_08>();
  m.add<Chara_09>();
  m.add<ShopPopup>();
  m.add<PaletteManager>();
  m.add<PaletteShop>();
  // Each template argument makes a separate type, so the numbers 1 to 9 are registered one by one;
  // a further number needs its own line.
  m.add<PaletteShopN<1>>();
  m.add<PaletteShopN<2>>();
  m.add<PaletteShopN<3>>();
  m.add<PaletteShopN<4>>();
  m.add<PaletteShopN<5>>();
  m.add<PaletteShopN<6>>();
  m.add<PaletteShopN<7>>();
  m.add<PaletteShopN<8>>();
  m.add<PaletteShopN<9>>();
  m.add<ButtonActive>();
  m.add<Gotcha>();
  m.add<EmptyCard>();
  m.add<InventoryManager>();
  m.add<Switching>();
  m.add<Reskin>();
  m.add<ReskinDynamic>();
}

}  // namespace cadence::shop
