// The shop module's registration. The shop screens are still to come, so it has no components yet.
#pragma once

namespace cadence::shop {

// Makes every shop component types known to scene files.
void register_shop_types();

}  // namespace cadence::shop
