/*
 * Lists the staging's component types for the story module, so that scene files can name them.
 */
#include "story/staging/staging_types.h"

#include "story/staging/actor.h"
#include "story/staging/actor_manager.h"
#include "story/staging/actor_nodes.h"
#include "story/staging/backgrounds.h"
#include "story/staging/load_scene_node.h"
#include "story/staging/story_audio.h"

namespace cadence::story {

// A new staging type needs its own line here and its header above; without the line, scene files
// cannot name it.
void register_staging_types(TypeRegistry::Module& m) {
  m.add<Actor>();
  m.add<ActorManager>();
  m.add<ActorNode>();
  m.add<EnterActorNode>();
  m.add<ExitActorNode>();
  m.add<ExitAllActorsNode>();
  m.add<MoveActorInwardsNode>();
  m.add<MoveActorOutwardsNode>();
  m.add<ChangeSideNode>();
  m.add<FlipActorFacingNode>();
  m.add<DarkenActorNode>();
  m.add<BrightenActorNode>();
  m.add<DarkenAllActorsNode>();
  m.add<BrightenAllActorsNode>();
  m.add<BringActorForwardNode>();
  m.add<BringActorBackwardNode>();
  m.add<PlayActorAnimationNode>();
  m.add<ChangeActorImageNode>();
  // The slot nodes stand in order of inheritance: SetBackground derives from this type and
  // SetBackgroundTransparent from SetBackground. Keep a base ahead of the types built on it.
  m.add<BackgroundSlotNode>();
  m.add<SetBackground>();
  m.add<SetBackgroundTransparent>();
  m.add<DisableBackgroundNode>();
  m.add<DisableForegroundNode>();
  m.add<StaticImageNode>();
  m.add<SwapImageSprites>();
  m.add<AudioManager>();
  m.add<DestroyAfterPlayingSound>();
  m.add<SetMusicNode>();
  m.add<AmbienceNode>();
  m.add<ChangeMusic>();
  m.add<PlaySoundEffectNode>();
  m.add<PlaySoundNode>();
  m.add<PlayVoiceNode>();
  m.add<ChangeAudioSnapshotNode>();
  m.add<LoadSceneNode>();
  m.add<LoadLevel>();
}

}  // namespace cadence::story
