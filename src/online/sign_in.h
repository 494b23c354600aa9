// The title's sign-in flow: `SocialManager` (the platform game-services sign-in), `StartBtn` (signs in as the
// title opens; on a lost connection shows the pop-up and restarts from the logo 5 s later; the start button)
// and `UserId` (the account panel: the player's id and a badge for the platform signed in with).
#pragma once

#include <functional>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/routine.h"
#include "engine/singleton.h"
#include "engine/ui/text.h"

namespace cadence {
class Engine;
}

namespace cadence::online {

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
  static inline Singleton<SocialManager> _Instance;
};

class StartBtn : public Component {
 public:
  static void reflect(Reflect<StartBtn>& r);

  Ref<GameObject> lostpopup;

  void start() override;
  void Login();
  void Restart();
  void StartClick();

 private:
  Routine next_scene();
};

// Signs in the way the title does (platform account, else this device) outside any scene, for the command-line
// tools: steps frames of `frame_seconds` each until the answer comes or `seconds` of real time pass. Makes the
// selection state if there is none. False, with the reason in `why`, when it fails. Frames of 0 s leave the game
// clock where it was, so a run played afterwards starts on the same clock as one played without signing in.
bool sign_in_and_wait(Engine& engine, std::string* why = nullptr, double seconds = 15, double frame_seconds = 1.0 / 60);
// Steps frames on the real clock until every backend call sent so far has been answered (or `seconds` pass).
void settle_requests(Engine& engine, double seconds = 10);

class UserId : public Component {
 public:
  static void reflect(Reflect<UserId>& r);

  Ref<Text> usernumber;
  // Badges: the platform account, the other phone platform's account, a guest.
  std::vector<Ref<GameObject>> platform;

  void start() override;
};

}  // namespace cadence::online
