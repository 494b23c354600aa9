#include "player/types.h"

#include "engine/game_object.h"
#include "engine/reflect.h"
#include "player/chara_mgr.h"
#include "player/user_data.h"

namespace cadence::player {

void register_player_types() {
  auto& r = TypeRegistry::global();
  r.ensure<UserDataManager>();
  r.ensure<CharaMgr>();
}

}  // namespace cadence::player
