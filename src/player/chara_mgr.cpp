/*
 * Registers the selection state, keeps its first instance across scene loads, and passes the
 * tutorial question and the save on to UserDataManager.
 */
#include "player/chara_mgr.h"

#include "engine/engine.h"
#include "player/user_data.h"

namespace cadence::player {

void CharaMgr::reflect(Reflect<CharaMgr>& r) {
  r.name("CharaMgr")
      .field("ChooseStage", &CharaMgr::ChooseStage)
      .field("ChooseStory", &CharaMgr::ChooseStory)
      .field("Background", &CharaMgr::Background)
      .field("LoadingEnd", &CharaMgr::LoadingEnd)
      .field("charanumber", &CharaMgr::charanumber)
      .field("skinnumber", &CharaMgr::skinnumber)
      .field("PaletteOK", &CharaMgr::PaletteOK)
      .field("UserId", &CharaMgr::UserId)
      .field("UserPlatform", &CharaMgr::UserPlatform)
      .operation("CharaUpdate", &CharaMgr::CharaUpdate);
}

void CharaMgr::awake() {
  // A later copy stops here, so it goes away with its scene and the choices in the first one
  // stand.
  if (!instance.claim(*this, SecondInstance::KeepUnregistered)) return;
  engine().scenes().dont_destroy_on_load(game_object());
}

bool CharaMgr::HaveTutorial() { return UserDataManager::Instance().User().IsTutorial; }

// Saves the user data record, not this object's own fields.
void CharaMgr::CharaSave() {
  UserDataManager::Save();
  engine().log().info("option SAVE!");
}

}  // namespace cadence::player
