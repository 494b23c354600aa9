/*
 * Registers the record's owner and the selection state under the module name "player", for use by
 * scene files.
 */
#include "player/types.h"

#include "engine/game_object.h"
#include "engine/reflect.h"
#include "player/chara_mgr.h"
#include "player/user_data.h"

namespace cadence::player {

void register_player_types() {
  auto m = TypeRegistry::global().module("player");
  m.add<UserDataManager>();
  m.add<CharaMgr>();
}

}  // namespace cadence::player
