// Every stage component type, known to scene files by its name.
#include "engine/animation/state_machine_behaviour.h"
#include "shop/chara_mgr.h"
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
  auto& r = TypeRegistry::global();
  r.ensure<Judgement>();
  r.ensure<CharaMgr>();
  r.ensure<ObjectPooling>();
  r.ensure<PoolingType>();
  r.ensure<Levelplayer>();
  r.ensure<MainSys>();
  r.ensure<Pause>();
  r.ensure<PlayerSpeed>();
  r.ensure<PlayerControl>();
  r.ensure<PlayerMapper>();
  r.ensure<MapChart>();
  r.ensure<MapTool>();
  r.ensure<NoteManager>();
  r.ensure<TimingManager>();
  r.ensure<Note>();
  r.ensure<CenterFlame>();
  r.ensure<PlayerController>();
  r.ensure<note>();
  r.ensure<Green>();
  r.ensure<Red>();
  r.ensure<Blue>();
  r.ensure<RgbOpen>();
  r.ensure<Attack>();
  r.ensure<enemydie>();
  r.ensure<dodgedie>();
  r.ensure<Walldie>();
  r.ensure<enemyInstance>();
  r.ensure<DenemyInstance>();
  r.ensure<Aim>();
  r.ensure<AttackPerpect>();
  r.ensure<DodgePerpect>();
  r.ensure<Dodgelocation>();
  r.ensure<BugHater>();
  r.ensure<Dodge>();
  r.ensure<Songinfo>();
  r.ensure<MusicStarter>();
  r.ensure<SoundChanger>();
  r.ensure<debugsound>();
  r.ensure<CharacterInfo>();
  r.ensure<ScoreCounter>();
  r.ensure<MyScore>();
  r.ensure<Cool>();
  r.ensure<Songname>();
  r.ensure<Disk>();
  r.ensure<RectSize>();
  r.ensure<UIScaleIUp>();
  r.ensure<ScoreMGR>();
  r.ensure<CameraStart>();
  r.ensure<CameraEnd>();
  r.ensure<Gamecamera>();
  r.ensure<CameraGameOverEffect>();
  r.ensure<Portal>();
  r.ensure<BackGround>();
  r.ensure<BGStop>();
  r.ensure<JumpHelper>();
  r.ensure<BringWan>();
  r.ensure<FadeInOut>();
  r.ensure<DestroyObject>();
  r.ensure<ButtonDisable>();
  r.ensure<Memo>();
  r.ensure<StageSpwan>();
  r.ensure<SongEnable>();
  r.ensure<ReSpwan>();
  BehaviourRegistry::global().ensure<EndToDestroy>();
  BehaviourRegistry::global().ensure<endtodisable>();
}

}  // namespace cadence::stage
