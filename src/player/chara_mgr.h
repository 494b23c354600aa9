// The selection state: the run's choices between scenes (stage and story to play, stage background, the
// character and palette being looked at, the sign-in identity and whether sign-in has finished). Pure state,
// read and written directly through `instance`; the persistent choices live in the user data record.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/singleton.h"

namespace cadence::player {

class CharaMgr : public Component {
 public:
  static void reflect(Reflect<CharaMgr>& r);

  // The first CharaMgr to wake; a later one is neither registered nor kept across loads.
  static inline Singleton<CharaMgr> instance;

  int ChooseStage = 0;
  int ChooseStory = 0;
  int Background = 0;
  bool LoadingEnd = false;
  int charanumber = 0;
  int skinnumber = 0;
  bool PaletteOK = false;
  std::string UserId;
  std::string UserPlatform;

  void awake() override;
  void on_enable() override {}
  void CharaUpdate() {}

  // Whether the first character choice is done: the record's IsTutorial.
  static bool HaveTutorial();
  // Saves the user data record and logs "option SAVE!".
  static void CharaSave();
};

}  // namespace cadence::player
