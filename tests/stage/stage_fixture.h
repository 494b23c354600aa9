// A stage scene from the game's own content, loaded as the song selection would load it, for tests that play
// parts of a run frame by frame.
#pragma once

#include <functional>

#include "player/chara_mgr.h"
#include "player/user_data.h"
#include "stage/assembly.h"
#include "stage/character_info.h"
#include "stage/main_sys.h"
#include "stage/player_control.h"
#include "stage/state/judgement.h"
#include "test_engine.h"

namespace cadence::stage::testing {

using player::Character;
using player::CharaMgr;
using player::UserDataManager;

class StageFixture {
 public:
  // `before_load` sets up what earlier scenes would have left (the options holder, stored settings).
  explicit StageFixture(int stage = 0, int character = 0,
                        const std::function<void(cadence::testing::TestEngine&)>& before_load = {}) {
    e->create_object("CharaMgr").add_component<CharaMgr>().ChooseStage = stage;
    if (before_load) before_load(e);
    UserDataManager::Instance().User().CurrentCharacter = static_cast<Character>(character);
    e->scenes().load("Stage");
    e.run(2);  // the scene loads at the end of the first frame; the character is made as it starts
  }

  cadence::testing::TestEngine e;

  Judgement& state() { return *Judgement::instance; }
  PlayerControl& player() { return need(e->find_object_of_type<PlayerControl>()); }
  CharacterInfo& info() { return need(e->find_object_of_type<CharacterInfo>()); }
  MainSys& main() { return need(e->find_object_of_type<MainSys>()); }
  // Taps a key: down in the next frame, up in the one after.
  void tap(Key k) {
    e->input().press(k);
    e->input().release(k);
  }
  void run(int frames) { e.run(frames); }
  void run_seconds(double s) { e.run_seconds(s); }

 private:
  template <class T>
  static T& need(T* p) {
    if (!p) throw std::runtime_error("the stage scene lacks a component the test needs");
    return *p;
  }
};

}  // namespace cadence::stage::testing
