#include "shop/chara_mgr.h"

namespace cadence::shop {

Ref<CharaMgr> CharaMgr::instance;

void CharaMgr::reflect(Reflect<CharaMgr>& r) {
  r.name("CharaMgr")
      .order(-90)
      .field("ChooseStage", &CharaMgr::ChooseStage)
      .field("ChooseStory", &CharaMgr::ChooseStory)
      .field("Background", &CharaMgr::Background);
}

void CharaMgr::awake() {
  if (instance) return;  // the first one keeps the choices; this one goes with its scene
  instance = this;
  engine().scenes().dont_destroy_on_load(game_object());
}

}  // namespace cadence::shop
