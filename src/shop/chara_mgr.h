// The player's choices between scenes: the stage and story to play next, the stage background, the character and
// palette being looked at, the sign-in identity. One lives for the whole run; a later second one is left unused.
#pragma once

#include <string>

#include "engine/engine.h"

namespace cadence::shop {

class CharaMgr : public Component {
 public:
  static Ref<CharaMgr> instance;

  int ChooseStage = 0;
  int ChooseStory = 0;
  int Background = 0;
  bool LoadingEnd = false;  // the backend sign-in has succeeded
  int charanumber = 0;
  int skinnumber = 0;
  bool PaletteOK = false;
  std::string UserId;
  std::string UserPlatform;  // "GooglePlay" or "Guest"

  static void reflect(Reflect<CharaMgr>& r);
  void awake() override;
  void CharaUpdate() {}
};

}  // namespace cadence::shop
