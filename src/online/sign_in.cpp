/*
 * Takes the player from the opened title to a signed-in session and on to the next scene.
 * `StartBtn` chains two asynchronous steps, the platform's authentication and then the backend
 * sign-in through `ServerManager`, and only a failure of the second leads to the restart.
 * `sign_in_and_wait` makes the same backend call but steps the frames itself until a handler has
 * run. `UserId` reads what `CharaMgr` holds once, in its `start()`, so a later sign-in does not
 * change the panel.
 */
#include "online/sign_in.h"

#include "engine/engine.h"
#include "engine/pump.h"
#include "engine/tween/tweens.h"
#include "online/network.h"
#include "online/server_manager.h"
#include "player/chara_mgr.h"

namespace cadence::online {

using player::CharaMgr;

void SocialManager::reflect(Reflect<SocialManager>& r) { r.name("SocialManager"); }

SocialManager& SocialManager::Instance() { return _Instance.find_or_create("SocialManager"); }

void SocialManager::awake() {
  engine().scenes().dont_destroy_on_load(game_object());
  PlatformGames& platform = Network::instance().platform();
  platform.initialize(PlatformConfig{});
  platform.set_debug_log(false);
  platform.activate();
}

void SocialManager::on_destroy() { _Instance.release(*this); }

void SocialManager::SignIn(std::function<void(bool)> success) {
  Network::instance().platform().authenticate([success = std::move(success)](bool ok) {
    engine().log().info(std::string("SocialManager SignIn : ") + (ok ? "true" : "false"));
    if (success) success(ok);
  });
}

// --- StartBtn

void StartBtn::reflect(Reflect<StartBtn>& r) {
  r.name("StartBtn")
      .field("lostpopup", &StartBtn::lostpopup)
      .operation("Login", &StartBtn::Login)
      .operation("Restart", &StartBtn::Restart)
      .operation("StartClick", &StartBtn::StartClick);
}

void StartBtn::start() { Login(); }

void StartBtn::Login() {
  // The handlers run in later frames, when a scene change may already have removed this button.
  // They therefore hold a Ref and look it up again before touching any member.
  Ref<StartBtn> self = this;
  SocialManager::SignIn([self](bool) {
    // Whatever the platform said: the backend sign-in tries the platform account and falls back to the device.
    ServerManager::Instance().LoginWithDevice(true, nullptr, [self] {
      StartBtn* me = self.get();
      if (!me) return;
      if (GameObject* popup = me->lostpopup.get()) popup->set_active(true);
      me->invoke("Restart", 5);
    });
  });
}

void StartBtn::Restart() { engine().scenes().load(0); }

void StartBtn::StartClick() {
  engine().tweens().kill_all();
  start_routine(next_scene());
}

// The destination is chosen after the two seconds, not at the click: scene 5 when `HaveTutorial()`
// is true at that moment, else scene 2.
Routine StartBtn::next_scene() {
  co_await wait_seconds(2);
  engine().scenes().load(CharaMgr::HaveTutorial() ? 5 : 2);
}

bool sign_in_and_wait(Engine& e, std::string* why, double seconds, double frame_seconds) {
  // Taking in a sign-in answer ends with the selection state, so `CharaMgr` has to exist before
  // the request goes out.
  if (!CharaMgr::instance) e.create_object("CharaMgr").add_component<CharaMgr>();
  ServerManager& server = ServerManager::Instance();
  e.step(frame_seconds);  // its start() configures the platform sign-in
  enum { Waiting, Ok, Failed } state = Waiting;
  server.LoginWithDevice(true, [&] { state = Ok; }, [&] { state = Failed; });
  // `state` stays Waiting until one of the handlers runs, which lets a timeout and a refused
  // sign-in report different reasons.
  if (!pump_until(e, [&] { return state != Waiting; }, seconds, frame_seconds)) {
    if (why) *why = "the backend did not answer in time";
    return false;
  }
  if (state == Failed && why) *why = "the sign-in failed (see the log)";
  return state == Ok;
}

void settle_requests(Engine& e, double seconds) {
  // Calls to the backend go out one after another on one connection: once a last one is answered, all are.
  bool done = false;
  ServerManager::Instance().GetServerTime([&](bool) { done = true; });
  pump_until(e, [&] { return done; }, seconds);
}

// --- UserId

void UserId::reflect(Reflect<UserId>& r) {
  r.name("UserId").field("usernumber", &UserId::usernumber).field("platform", &UserId::platform);
}

void UserId::start() {
  CharaMgr* chara = CharaMgr::instance.get();
  std::string id = chara ? chara->UserId : std::string();
  std::string where = chara ? chara->UserPlatform : std::string();
  if (Text* t = usernumber.get()) t->text = id;
  // Without a `CharaMgr` the platform is empty and counts as a guest, index 2. "AppStore" gives 1,
  // so badge 1 is switched on and badges 0 and 2 off.
  size_t shown = where == "GooglePlay" ? 0 : where == "AppStore" ? 1 : 2;
  for (size_t i = 0; i < platform.size(); ++i)
    if (GameObject* badge = platform[i].get()) badge->set_active(i == shown);
}

}  // namespace cadence::online
