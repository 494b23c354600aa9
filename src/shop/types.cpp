#include "shop/types.h"

namespace cadence::shop {

void register_shop_types() {}

}  // namespace cadence::shop
