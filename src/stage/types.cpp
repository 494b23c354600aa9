/*
 * Adds the stage's component classes to the "stage" module of the global type registry, and two
 * animation behaviours to the behaviour registry. Scene files can name a stage component only once
 * it is known there, so a new component class needs its header included and its own line in the
 * function below. The registration has to run before a stage scene is loaded.
 */
#include "stage/types.h"

#include "engine/animation/state_machine_behaviour.h"
#include "stage/assembly.h"
#include "stage/camera_finale.h"
#include "stage/character_info.h"
#include "stage/level_player.h"
#include "stage/main_sys.h"
#include "stage/note_timing.h"
#include "stage/map_tool.h"
#include "stage/obstacles.h"
#include "stage/player_control.h"
#include "stage/player_mapper.h"
#include "stage/pool/object_pooling.h"
#include "stage/props.h"
#include "stage/result.h"
#include "stage/song.h"
#include "stage/state/judgement.h"

namespace cadence::stage {

void register_stage_types() {
  auto m = TypeRegistry::global().module("stage");
  m.add<Judgement>();
  m.add<ObjectPooling>();
  m.add<PoolingType>();
  m.add<Levelplayer>();
  m.add<MainSys>();
  m.add<Pause>();
  m.add<PlayerSpeed>();
  m.add<PlayerControl>();
  m.add<PlayerMapper>();
  m.add<MapChart>();
  m.add<MapTool>();
  m.add<MapToolPanel>();
  m.add<NoteManager>();
  m.add<TimingManager>();
  m.add<Note>();
  m.add<CenterFlame>();
  m.add<PlayerController>();
  m.add<RectFollower>();
  m.add<VerdictText>();
  // Not a repeat of `Note` above: C++ names are case-sensitive, so these are two classes and both
  // need their line.
  m.add<note>();
  m.add<Green>();
  m.add<Red>();
  m.add<Blue>();
  m.add<RgbOpen>();
  m.add<Obstacle>();
  m.add<Attack>();
  m.add<enemydie>();
  m.add<dodgedie>();
  m.add<Walldie>();
  m.add<enemyInstance>();
  m.add<DenemyInstance>();
  m.add<Aim>();
  m.add<AttackPerpect>();
  m.add<DodgePerpect>();
  m.add<Dodgelocation>();
  m.add<BugHater>();
  m.add<Dodge>();
  m.add<Songinfo>();
  m.add<MusicStarter>();
  m.add<SoundChanger>();
  m.add<debugsound>();
  m.add<CharacterInfo>();
  m.add<LifeHearts>();
  m.add<ScoreCounter>();
  m.add<MyScore>();
  m.add<Cool>();
  m.add<Songname>();
  m.add<Disk>();
  m.add<RectSize>();
  m.add<UIScaleIUp>();
  m.add<ScoreMGR>();
  m.add<CameraStart>();
  m.add<CameraEnd>();
  m.add<Gamecamera>();
  m.add<CameraGameOverEffect>();
  m.add<Portal>();
  m.add<BackGround>();
  m.add<BackgroundLook>();
  m.add<BGStop>();
  m.add<JumpHelper>();
  m.add<BringWan>();
  m.add<FadeInOut>();
  m.add<DestroyObject>();
  m.add<ButtonDisable>();
  m.add<Memo>();
  m.add<StageSpwan>();
  m.add<SongEnable>();
  m.add<ReSpwan>();
  // These two go to the behaviour registry instead of the module, so they are not added through
  // `m`.
  BehaviourRegistry::global().ensure<EndToDestroy>();
  BehaviourRegistry::global().ensure<endtodisable>();
}

}  // namespace cadence::stage
