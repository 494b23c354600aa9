// The shop module's registration: the character shop, palettes, skin draw and inventory.
#pragma once

namespace cadence::shop {

// Makes every shop component type known to scene files.
void register_shop_types();

}  // namespace cadence::shop
