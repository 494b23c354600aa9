#include "app/game_types.h"

#include "app/demo.h"
#include "engine/game_object.h"
#include "engine/reflect.h"
#include "engine/types.h"
#include "frontend/types.h"
#include "online/types.h"
#include "options/types.h"
#include "player/types.h"
#include "shop/types.h"
#include "stage/types.h"
#include "story/types.h"
#include "talk/types.h"

namespace cadence::app {

void register_game_types() {
  // Lower modules first, so a subsystem's types may name the player's as bases.
  register_engine_types();
  player::register_player_types();
  stage::register_stage_types();
  online::register_online_types();
  shop::register_shop_types();
  options::register_options_types();
  story::register_story_types();
  talk::register_talk_types();
  frontend::register_frontend_types();
  register_demo_types();
  // A type whose block forgot a registered base fails here, at start-up, not at its first scene load.
  TypeRegistry::global().verify();
}

}  // namespace cadence::app
