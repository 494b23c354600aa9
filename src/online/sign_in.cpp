#include "online/sign_in.h"

#include "engine/engine.h"
#include "online/network.h"
#include "online/server_manager.h"
#include "shop/chara_mgr.h"

namespace cadence {

Ref<SocialManager> SocialManager::_Instance;
std::function<void()> StartBtn::kill_all_tweens;

void SocialManager::reflect(Reflect<SocialManager>& r) { r.name("SocialManager"); }

SocialManager& SocialManager::Instance() {
  if (SocialManager* m = _Instance.get()) return *m;
  if (auto* found = engine().find_object_of_type<SocialManager>()) {
    _Instance = found;
    return *found;
  }
  GameObject& object = engine().create_object("SocialManager");
  auto& created = object.add_component<SocialManager>();
  _Instance = created;
  return created;
}

void SocialManager::awake() {
  engine().scenes().dont_destroy_on_load(game_object());
  PlatformGames& platform = Network::instance().platform();
  platform.initialize(PlatformConfig{});
  platform.set_debug_log(false);
  platform.activate();
}

void SocialManager::on_destroy() {
  if (_Instance.get() == this) _Instance = nullptr;
}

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
  if (kill_all_tweens) kill_all_tweens();
  start_routine(next_scene());
}

Routine StartBtn::next_scene() {
  co_await wait_seconds(2);
  engine().scenes().load(CharaMgr::HaveTutorial() ? 5 : 2);
}

}  // namespace cadence
