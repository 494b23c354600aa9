// Every talk and tutorial type, known to scene and controller files by its name.
#include "talk/types.h"

#include "talk/story_select.h"
#include "talk/talk_box.h"
#include "talk/tutorial.h"

namespace cadence::talk {

void register_talk_types() {
  auto m = TypeRegistry::global().module("talk");
  m.add<TalkBox>();
  m.add<TalkCollider>();
  m.add<TalkClose>();
  m.add<NPCBox>();
  m.add<NPCcollider>();
  m.add<NPCClose>();
  m.add<Portraint>();
  m.add<PortraitMouse>();
  m.add<TextGenerator>();
  m.add<Tutora>();
  m.add<TutorialHelper>();
  m.add<TutorialClose>();
  m.add<StorySelect>();
  m.add<Required>();
  m.add<DialogMusicInfo>();
  BehaviourRegistry::global().ensure<GotoTutorial>();
}

}  // namespace cadence::talk
