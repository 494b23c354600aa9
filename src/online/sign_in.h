// The title's sign-in flow: `SocialManager` (the platform game-services sign-in), `StartBtn` (signs in as the
// title opens; on a lost connection shows the pop-up and restarts from the logo 5 s later; the start button).
#pragma once

#include <functional>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/routine.h"

namespace cadence {

class SocialManager : public Component {
 public:
  static void reflect(Reflect<SocialManager>& r);

  // The registered one, else one in the loaded scenes, else a new object "SocialManager".
  static SocialManager& Instance();

  void awake() override;
  void on_destroy() override;

  // Asks the platform to authenticate the local player; logs the outcome and hands it to `success`.
  static void SignIn(std::function<void(bool)> success);

 private:
  static Ref<SocialManager> _Instance;
};

class StartBtn : public Component {
 public:
  static void reflect(Reflect<StartBtn>& r);

  Ref<GameObject> lostpopup;

  void start() override;
  void Login();
  void Restart();
  void StartClick();

  // Kills every running tween; set by the tween system (the start button stops the title's animations).
  static std::function<void()> kill_all_tweens;

 private:
  Routine next_scene();
};

}  // namespace cadence
