// Every story component type, known to scene files by its name.
#include "story/branching.h"
#include "story/dialogue.h"
#include "story/helpers.h"
#include "story/scene_manager.h"
#include "story/stats.h"
#include "story/ui_manager.h"

namespace cadence::story {

void register_story_types() {
  auto& r = TypeRegistry::global();
  r.ensure<Node>();
  r.ensure<NodeTemplate>();
  r.ensure<ConversationManager>();
  r.ensure<VNSceneManager>();
  r.ensure<UIManager>();
  r.ensure<LocalizeTextElement>();
  r.ensure<FontDropDown>();
  r.ensure<UpdateFont>();
  r.ensure<DialogueNumber>();
  r.ensure<DialogueNode>();
  r.ensure<AnimatedUndoDialogueNode>();
  r.ensure<ClearTextNode>();
  r.ensure<SetTextScrollSpeedNode>();
  r.ensure<Item>();
  r.ensure<AlterStatNode>();
  r.ensure<GenerateRandomNumberNode>();
  r.ensure<ItemNode>();
  r.ensure<SetTextToStat>();
  r.ensure<InputfieldToStat>();
  r.ensure<ResetStats>();
  r.ensure<IfNode>();
  r.ensure<ChoiceNode>();
  r.ensure<ChoicesManager>();
  r.ensure<ChangeConversationNode>();
  r.ensure<WaitNode>();
  r.ensure<Autoplay>();
  r.ensure<SetAutoplayNode>();
  r.ensure<Pause>();
  r.ensure<ClickToStartConversation>();
  r.ensure<PressAnyKeyToStartConversation>();
  r.ensure<SelectThisObjectIfNull>();
  r.ensure<TopbarClicked>();
  r.ensure<HideShowUINode>();
  r.ensure<PerformActionsNode>();
  r.ensure<SetActiveGameobjectNode>();
  r.ensure<EnableIfKeyPressed>();
  r.ensure<DisplayIfDialogueIsDonePrinting>();
  r.ensure<StopFastForwardingWhenDisabled>();
  r.ensure<ConstantlyRotate>();
  r.ensure<SetActiveOnAwake>();
  r.ensure<Quit>();
}

}  // namespace cadence::story
