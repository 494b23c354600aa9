// Every story component type, known to scene files by its name.
#include "story/types.h"

#include "story/branching.h"
#include "story/dialogue.h"
#include "story/helpers.h"
#include "story/save/feature_to_save.h"
#include "story/save/save_file.h"
#include "story/save/save_list.h"
#include "story/scene_manager.h"
#include "story/staging/staging_types.h"
#include "story/stats.h"
#include "story/ui_manager.h"

namespace cadence::story {

// Each add goes through one handle for the "story" module in the global registry, so every name
// gets the same prefix: UIManager, which reflects itself as "UIManager", is written
// "story.UIManager" in scene files. A new component type needs its own line here or in
// register_staging_types before a scene file can name it. The function also installs the pause
// menu's save hook, so call it before that hook is used; the hook builds a fresh SaveFile on each
// call.
void register_story_types() {
  auto m = TypeRegistry::global().module("story");
  m.add<Node>();
  m.add<NodeTemplate>();
  m.add<ConversationManager>();
  m.add<VNSceneManager>();
  m.add<UIManager>();
  m.add<LocalizeTextElement>();
  m.add<FontDropDown>();
  m.add<UpdateFont>();
  m.add<DialogueNumber>();
  m.add<DialogueNode>();
  m.add<AnimatedUndoDialogueNode>();
  m.add<ClearTextNode>();
  m.add<SetTextScrollSpeedNode>();
  m.add<Item>();
  m.add<AlterStatNode>();
  m.add<GenerateRandomNumberNode>();
  m.add<ItemNode>();
  m.add<SetTextToStat>();
  m.add<InputfieldToStat>();
  m.add<ResetStats>();
  m.add<IfNode>();
  m.add<ChoiceNode>();
  m.add<ChoicesManager>();
  m.add<ChangeConversationNode>();
  m.add<WaitNode>();
  m.add<Autoplay>();
  m.add<SetAutoplayNode>();
  m.add<Pause>();
  m.add<ClickToStartConversation>();
  m.add<PressAnyKeyToStartConversation>();
  m.add<SelectThisObjectIfNull>();
  m.add<TopbarClicked>();
  m.add<HideShowUINode>();
  m.add<PerformActionsNode>();
  m.add<SetActiveGameobjectNode>();
  m.add<EnableIfKeyPressed>();
  m.add<DisplayIfDialogueIsDonePrinting>();
  m.add<StopFastForwardingWhenDisabled>();
  m.add<ConstantlyRotate>();
  m.add<Bounce>();
  m.add<ShowWhileText>();
  m.add<SetActiveOnAwake>();
  m.add<Quit>();
  m.add<FeatureToSave>();
  m.add<UILoadSaveController>();
  m.add<LoadSaveButton>();
  m.add<CanSaveNode>();
  // The pause menu's save button saves the running story.
  Pause::save_writer() = [] { SaveFile().Save(); };
  // The staging types receive the same module handle, so their names fall under "story" too.
  register_staging_types(m);
}

}  // namespace cadence::story
