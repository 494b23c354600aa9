/*
 * Enters the front end's types in the engine's registries: components go into the "frontend"
 * module of the type registry, state machine behaviours into a registry of their own.
 */
#include "frontend/types.h"

#include "engine/game_object.h"
#include "engine/reflect.h"
#include "engine/animation/state_machine_behaviour.h"
#include "frontend/scene_flow.h"
#include "frontend/scroll_snap_rect.h"
#include "frontend/song_preview.h"

namespace cadence::frontend {

void register_frontend_types() {
  // Each component describes its name and fields in its own reflect(); a new one also needs a line
  // here.
  auto m = TypeRegistry::global().module("frontend");
  m.add<ScrollSnapRect>();
  m.add<UIJudgement>();
  m.add<AudioSample>();
  m.add<AudioStart>();
  m.add<Level>();
  m.add<LoadingSavior>();
  m.add<LoadingSceneManager>();
  m.add<SceneMove>();
  m.add<CharaBtn>();
  m.add<SceneMoverTimer>();
  m.add<FakeLoading>();
  m.add<SceneMgr>();
  m.add<Scene>();
  m.add<SceneRestart>();
  m.add<SongSelect>();
  m.add<ModeSelect>();
  m.add<ModeAnimation>();
  m.add<PopUP>();
  m.add<EXIT>();
  auto& behaviours = BehaviourRegistry::global();
  behaviours.ensure<Logoend>();
  behaviours.ensure<Titleend>();
  behaviours.ensure<fadeout>();
}

}  // namespace cadence::frontend
