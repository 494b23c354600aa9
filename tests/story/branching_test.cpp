// Branching: the if node's conditions and actions, the choice node's buttons, requirements, remembered
// answers and panel, the choices manager, the change-conversation node and the wait node.
#include <gtest/gtest.h>

#include "story_fixture.h"

namespace cadence::story {
namespace {

using Branching = testing::StoryFixture;

TEST_F(Branching, IfConditionsCombineStrictlyLeftToRight) {
  struct Case {
    std::vector<bool> values;
    std::vector<Boolean_Logic> logic;
    bool expected;
  };
  const auto Or = Boolean_Logic::Or, And = Boolean_Logic::And;
  std::vector<Case> cases = {
      {{true, false, false}, {Or, And}, false},  // (A or B) and C
      {{false, true, true}, {Or, And}, true},
      {{true, false, true}, {And, Or}, true},    // (A and B) or C
      {{false, false}, {Or}, false},
      {{}, {}, true},  // no conditions in use
  };
  auto& c = conversation("C");
  // One node serves all the cases, so each round has to refill every list, or values of the
  // previous case would leak into the next.
  auto& n = node<IfNode>(c, "If");
  for (const Case& k : cases) {
    n.Number_Of_Conditions = static_cast<int>(k.values.size());
    n.Conditions.assign(k.values.size(), Condition::Bool_Stat_Requirement);
    n.Stat_Name.clear();
    // Comparing with true makes condition i hold exactly when stat "s" plus i is true, so the
    // values in a case are the results of its conditions.
    n.Bool_Compare_Value.assign(k.values.size(), Flag{true});
    for (size_t i = 0; i < k.values.size(); ++i) {
      n.Stat_Name.push_back("s" + std::to_string(i));
      StatsManager::Set_Boolean_Stat(n.Stat_Name.back(), k.values[i]);
    }
    // Logic entry i joins the result so far with condition i + 1, so there is one entry fewer than
    // conditions. In the first case, true Or false gives true, then And false gives false; binding
    // And first would have given true.
    n.Logic = k.logic;
    EXPECT_EQ(n.evaluate(), k.expected) << ::testing::PrintToString(k.values);
  }
}

// Both values of the flag mean something: "is null" holds for a missing object with true and for a present
// one with false; "is active" holds for an active object with true and for an inactive or missing one with false.
TEST_F(Branching, ObjectConditionsHoldWhenTheObjectsStateEqualsTheFlag) {
  GameObject& on = engine->create_object("On");
  GameObject& off = engine->create_object("Off");
  off.set_active(false);
  Ref<GameObject> gone = &engine->create_object("Gone");
  engine->destroy_immediate(*gone);
  struct Case {
    Ref<GameObject> object;
    bool flag, is_null, is_active;
  };
  // Take the inactive object with flag false: it is present, so "is null" is false and equals the
  // flag, and it is not active, so that equals the flag too. Both conditions hold.
  for (const Case& k : std::initializer_list<Case>{{&on, true, false, true}, {&on, false, true, false},
                                                  {&off, true, false, false}, {&off, false, true, true},
                                                  {gone, true, true, false}, {gone, false, false, true},
                                                  {nullptr, true, true, false}}) {
    SCOPED_TRACE(std::string(k.object ? k.object->name : "missing") + (k.flag ? " true" : " false"));
    EXPECT_EQ(object_is_null_holds(k.object, k.flag), k.is_null);
    EXPECT_EQ(object_is_active_holds(k.object, k.flag), k.is_active);
  }
}

TEST_F(Branching, TheIfNodeActsAFrameLaterOrGoesOn) {
  auto& c = conversation("C");
  auto& n = node<IfNode>(c, "If");
  n.Conditions = {Condition::Float_Stat_Requirement};
  n.Stat_Name = {"gold"};
  n.Float_Stat_Is = {Float_Stat_Comparator::Greater_than};
  n.Float_Compare_Value = {10};
  // This line follows the if node in the same conversation, so it runs when the node does not act;
  // the line in Rich runs when it does.
  auto& next = line(c, "Next", "", "not rich");
  auto& rich = conversation("Rich");
  auto& rich_line = line(rich, "R", "", "rich");
  n.Conversation_To_Switch_To = &rich;
  frames(1);
  // The test is "greater than 10": 5 fails and the conversation goes on to Next, 50 passes and
  // switches to Rich.
  for (float gold : {5.0f, 50.0f}) {
    SCOPED_TRACE(gold);
    StatsManager::Set_Numbered_Stat("gold", gold);
    c.Start_Conversation();
    // Starting the conversation decides nothing yet; it still stands on the if node until the next
    // frame.
    EXPECT_EQ(c.cur_node, 0);
    frames(1);
    EXPECT_EQ(next.running(), gold < 10);
    EXPECT_EQ(rich_line.running(), gold > 10);
    frames(1);
  }
  // Acting on an unmet result, and the errors that leave the conversation waiting on the if node.
  n.Is_Condition_Met = Condition_Is::Not_Met;
  n.Conversation_To_Switch_To = nullptr;
  // 0 is not greater than 10, so with Not_Met the node does act, and then finds no conversation to
  // switch to.
  StatsManager::Set_Numbered_Stat("gold", 0);
  c.Start_Conversation();
  frames(1);
  EXPECT_TRUE(engine.log().contains("No conversation to switch to", LogLevel::Error));
  EXPECT_EQ(c.Get_Current_Node(), &n);
  n.Action = Requirement_Met_Action::Jump_to_Middle_of_Conversation;
  c.Start_Conversation();
  frames(1);
  EXPECT_TRUE(engine.log().contains("Node to switch to not set in IfNode", LogLevel::Error));
  // The target belongs to another conversation, so the jump must also make Rich the current
  // conversation, as checked below.
  n.Node_To_Switch_To = &rich_line;
  frames(1);
  c.Start_Conversation();
  frames(1);
  EXPECT_TRUE(rich_line.running());
  EXPECT_EQ(VNSceneManager::current_conversation.get(), &rich);
}

// Three buttons and a panel: button 1 has no action and is not shown; button 2 needs gold > 5.
class Choices : public testing::StoryFixture {
 protected:
  // Builds a choice whose buttons all simply continue the conversation. The name is also the
  // prefix under which a clicked answer is stored, and tests replace or clear single bindings to
  // get other behaviour.
  ChoiceNode& make_choice(ConversationManager& c, const std::string& name, std::vector<std::string> texts) {
    auto& n = node<ChoiceNode>(c, name);
    n.Name_Of_Choice = name;
    n.Number_Of_Choices = static_cast<int>(texts.size());
    n.Button_Text = std::move(texts);
    // The texts have been moved out of the parameter by now, so the size must come from the node's
    // own list.
    n.Button_Events.resize(n.Button_Text.size());
    for (auto& e : n.Button_Events) e.bindings.push_back(choice_action("Continue_Conversation"));
    return n;
  }
};

TEST_F(Choices, ButtonsWithoutActionsOrFailedRequirementsAreHiddenOrDisabled) {
  auto& c = conversation("C");
  auto& n = make_choice(c, "Door", {"Knock", "Wait", "Kick", "Run"});
  // Without a binding a button has nothing to do, so "Wait" must stay hidden although it has no
  // requirement.
  n.Button_Events[1].bindings.clear();
  n.Has_Requirements = {Choice_Stat_Requirement::No_Requirement, Choice_Stat_Requirement::No_Requirement,
                        Choice_Stat_Requirement::Has_Requirements, Choice_Stat_Requirement::Has_Requirements};
  n.Requirement_Not_Met_Actions = {Requirement_Not_Met_Action::Hide_Choice, Requirement_Not_Met_Action::Hide_Choice,
                                   Requirement_Not_Met_Action::Disable_Button, Requirement_Not_Met_Action::Hide_Choice};
  n.Disabled_Text = {"", "", "Too weak", ""};
  // Button 2: [strength > 5 And not brave, Done]; button 3: [an object that is not there must be there].
  n.Requirement_Type.assign(400, Choice_Condition::Bool_Stat_Requirement);
  // The requirement lists are flat, with 20 slots for each button: button k starts at k * 20, so
  // button 2 reads from 40 and button 3 from 60.
  n.Stat_Name.assign(400, "");
  n.Logic.assign(400, Choice_Boolean_Logic::Done);
  n.Float_Stat_Is.assign(400, Float_Stat_Comparator::Greater_than);
  n.Float_Compare_Value.assign(400, 0);
  n.Requirement_Type[40] = Choice_Condition::Float_Stat_Requirement;
  n.Stat_Name[40] = "strength";
  n.Float_Compare_Value[40] = 5;
  // This joins slot 40 to slot 41. Slot 41 keeps the default Done, which ends button 2's list
  // there.
  n.Logic[40] = Choice_Boolean_Logic::And;
  n.Stat_Name[41] = "brave";  // bool stat "brave" must be false (Bool_Compare_Value defaults to false)
  n.Stat_Name[42] = "ignored";  // after Done: not read
  n.Requirement_Type[42] = Choice_Condition::Float_Stat_Requirement;
  n.Requirement_Type[60] = Choice_Condition::Object_Is_Null;
  n.default_selection = Select_Default_Choice::Top_Choice;
  // 2 is not above 5, so button 2 fails its first requirement and, by its Disable_Button setting,
  // stays visible but cannot be pressed.
  StatsManager::Set_Numbered_Stat("strength", 2);
  ui->disabled_choice_tint = Color{0.5f, 0.5f, 0.6f, 0.8f};
  choice_button(0).game_object().get_component<Image>()->color = ui->disabled_choice_tint;  // as an earlier choice left it
  frames(1);
  c.Start_Conversation();
  frames(1);
  EXPECT_TRUE(panel->active_self());
  EXPECT_EQ(ui->choice_text_banner->text, "Door");
  EXPECT_TRUE(choice_shown(0));
  EXPECT_FALSE(choice_shown(1));
  EXPECT_TRUE(choice_shown(2));
  EXPECT_FALSE(choice_button(2).interactable);
  // The disabled text takes the place of the label "Kick".
  EXPECT_EQ(choice_button(2).game_object().get_component_in_children<Text>(true)->text, "Too weak");
  EXPECT_EQ(choice_button(2).game_object().get_component<Image>()->color, ui->disabled_choice_tint);
  // Button 0 was given the disabled tint before the start, so showing an enabled button has to
  // reset its colour as well.
  EXPECT_EQ(choice_button(0).game_object().get_component<Image>()->color, Color{});
  EXPECT_FALSE(choice_shown(3));  // "is null" with false asks for an object, and there is none
  // The panel has 20 buttons shared by all choices, so those beyond the four in use must be
  // hidden.
  for (int k = 4; k < 20; ++k) EXPECT_FALSE(choice_shown(k)) << k;
  EXPECT_EQ(EventSystem::current()->current_selected(), &choice_button(0).game_object());
  // With enough strength, button 2's requirement list holds.
  StatsManager::Set_Numbered_Stat("strength", 9);
  // 9 is above 5, and "brave" has not been set, which reads as false and so matches its compare
  // value. The call evaluates the list directly, without restarting the conversation.
  EXPECT_TRUE(n.requirements_hold(2));
  StatsManager::Set_Boolean_Stat("brave", true);
  EXPECT_FALSE(n.requirements_hold(2));
}

TEST_F(Choices, AClickRemembersTheAnswerAndTheMarkerShowsNextTime) {
  auto& c = conversation("C");
  auto& n = make_choice(c, "Door", {"Yes", "No"});
  n.Show_Choice_Was_Selected_Before = {Flag{true}, Flag{true}};
  auto& after = line(c, "After", "", "after");
  frames(1);
  c.Start_Conversation();
  frames(1);
  // The list begins with the button's own Image, so index 1 is the marker. It is fetched with true
  // because the marker may be switched off.
  Image* marker = choice_button(0).game_object().get_components_in_children<Image>(true)[1];
  EXPECT_FALSE(marker->enabled());
  // The click takes full effect within the call: the answer is stored, the next node runs and the
  // panel closes before another frame passes.
  EventSystem::current()->click(choice_button(0).game_object());
  EXPECT_TRUE(StatsManager::Get_Boolean_Stat("Door: Yes"));
  EXPECT_TRUE(n.Choice_Been_Clicked_Before[0]);
  EXPECT_TRUE(after.running());
  EXPECT_FALSE(panel->active_self());
  frames(1);
  c.Start_Conversation();
  frames(1);
  // The marker shows what an earlier run stored, so it appears on "Yes" when the choice is shown
  // again and stays off on "No".
  EXPECT_TRUE(marker->enabled());
  EXPECT_FALSE(choice_button(1).game_object().get_components_in_children<Image>(true)[1]->enabled());
}

TEST_F(Choices, BetweenTwoChoicesThePanelStaysButTheOldButtonsAreDead) {
  auto& c = conversation("C");
  make_choice(c, "First", {"A", "B"});
  auto& second = make_choice(c, "Second", {"C", "D"});
  frames(1);
  c.Start_Conversation();
  frames(1);
  EventSystem::current()->click(choice_button(0).game_object());
  EXPECT_EQ(c.Get_Current_Node(), &second);
  EXPECT_TRUE(panel->active_self());
  // Before the second choice shows its buttons, a click on the first's old buttons does nothing.
  EventSystem::current()->click(choice_button(1).game_object());
  // Existence is checked rather than the value, since a stored false would also mean that the dead
  // button had done something.
  EXPECT_FALSE(StatsManager::Boolean_Stat_Exists("First: B"));
  EXPECT_EQ(c.Get_Current_Node(), &second);
  // The second choice fills the shared buttons in this frame; from then on button 1 means "D" and
  // no longer "B".
  frames(1);
  EXPECT_EQ(ui->choice_text_banner->text, "Second");
  EventSystem::current()->click(choice_button(1).game_object());
  EXPECT_TRUE(StatsManager::Get_Boolean_Stat("Second: D"));
  // Second is the last node, so continuing from it ends the conversation, and with no choice to
  // follow the panel closes.
  EXPECT_FALSE(c.active);
  EXPECT_FALSE(panel->active_self());
}

TEST_F(Choices, AChoiceStoppedWithoutAClickTakesItsPanelDown) {
  auto& c = conversation("C");
  line(c, "Before", "", "before");
  make_choice(c, "Pick", {"A", "B"});
  add_manager(&c);
  frames(2);
  press_submit();
  frames(1);
  ASSERT_TRUE(panel->active_self());
  // Going back leaves the choice without an answer, so the clean-up that normally comes with a
  // click has to happen here too. Bindings left on the buttons could still act on the abandoned
  // choice.
  manager->Back_Button_Pressed();
  EXPECT_FALSE(panel->active_self());
  EXPECT_FALSE(choice_button(0).interactable);
  EXPECT_TRUE(choice_button(0).on_click.bindings.empty());
}

TEST_F(Choices, AJumpFromAChoiceDoesNotStartTheOldConversationsChain) {
  auto& c = conversation("C");
  auto& n = make_choice(c, "Where", {"Cafe"});
  auto& chained = conversation("Chained");
  auto& chained_line = line(chained, "X", "", "chained");
  // The chain would start if leaving through the button counted as finishing the conversation; the
  // jump must replace it.
  c.start_conversation_when_done = &chained;
  auto& cafe = conversation("Cafe");
  auto& cafe_line = line(cafe, "Y", "", "cafe");
  Arg to_cafe;
  to_cafe.value = Ref<GameObject>(&cafe.game_object());
  // This replaces the Continue_Conversation binding from make_choice, so the click does nothing
  // but jump.
  n.Button_Events[0].bindings = {choice_action("Change_Conversation", to_cafe)};
  frames(1);
  c.Start_Conversation();
  frames(1);
  EventSystem::current()->click(choice_button(0).game_object());
  EXPECT_TRUE(cafe_line.running());
  EXPECT_FALSE(chained_line.running());
  EXPECT_EQ(VNSceneManager::current_conversation.get(), &cafe);
  // The answer is remembered even though the click leaves the conversation.
  EXPECT_TRUE(StatsManager::Get_Boolean_Stat("Where: Cafe"));
}

TEST_F(Choices, ShuffledButtonsGoBackInOrderOnAClick) {
  auto& c = conversation("C");
  auto& n = make_choice(c, "Mix", {"1", "2", "3", "4", "5", "6"});
  n.randomize_choices_order = true;
  frames(1);
  // A shuffle can happen to give the original order, so up to five rounds are tried until one
  // moves a button.
  bool moved = false;
  for (int round = 0; round < 5 && !moved; ++round) {
    c.Start_Conversation();
    frames(1);
    // Button k normally sits at sibling index k + 1, as index 0 is not a choice button. The check
    // comes before the click, since the click restores the order.
    for (int k = 0; k < 6; ++k) moved |= choice_button(k).game_object().sibling_index() != k + 1;
    EventSystem::current()->click(choice_button(0).game_object());
    frames(1);
  }
  EXPECT_TRUE(moved);
  // All 20 buttons are checked, not just the six in use, because a wrong restore could push the
  // unused ones out of place.
  for (int k = 0; k < 20; ++k) EXPECT_EQ(choice_button(k).game_object().sibling_index(), k + 1);
  EXPECT_TRUE(engine.log().contains("Randomizing choices button order"));
  EXPECT_TRUE(engine.log().contains("Unrandomizing choices button order"));
}

TEST_F(Branching, TheChangeConversationNodeWaitsForExitingActorsThenHandsOver) {
  int exiting = 2;
  // The lambda holds the local count by reference, so changing it below changes what the waiting
  // node sees.
  StagingSeam::get().exiting_actor_count = [&exiting] { return exiting; };
  auto& c = conversation("C");
  auto& change = node<ChangeConversationNode>(c, "Change");
  auto& next = conversation("Next");
  auto& next_line = line(next, "N", "", "next");
  change.conversation_to_start = &next;
  c.destroy_when_finished = true;
  // The Ref lets the test see the object disappear after the handover without touching freed
  // memory.
  Ref<GameObject> old = &c.game_object();
  frames(1);
  c.Start_Conversation();
  // Several checks pass in this time, and with two actors still leaving none of them may start the
  // next conversation.
  engine.run_seconds(0.5);
  EXPECT_FALSE(next_line.running());
  exiting = 0;
  // Seven frames of 1/60 s make about 0.117 s, just over one check interval; six would land right
  // on 0.1 s, where rounding could decide.
  engine.run(7, 1.0 / 60);  // the next 0.1 s check
  EXPECT_TRUE(next_line.running());
  frames(1);
  EXPECT_FALSE(old);  // the finished old conversation still went away
}

TEST_F(Branching, AChangeConversationNodeWhoseConversationChainsLetsTheChainRun) {
  auto& c = conversation("C");
  auto& change = node<ChangeConversationNode>(c, "Change");
  auto& target = conversation("Target");
  // This node leaves a visible trace: had Target run, the stat "target_ran" would exist.
  auto& target_stat = set_number(target, "T", "target_ran", 1);
  (void)target_stat;
  auto& chain = conversation("Chain");
  auto& chain_line = line(chain, "L", "", "chain");
  change.conversation_to_start = &target;
  // Both ways of going on are now set. The chain wins and the node's own target is dropped with a
  // warning, so two conversations do not run at once.
  c.start_conversation_when_done = &chain;
  frames(1);
  c.Start_Conversation();
  frames(1);
  EXPECT_TRUE(chain_line.running());
  EXPECT_FALSE(StatsManager::Numbered_Stat_Exists("target_ran"));
  EXPECT_FALSE(target.active);
  EXPECT_TRUE(engine.log().contains("ChangeConversationNode: C chains to Chain, which runs instead of Target", LogLevel::Warning));
}

TEST_F(Branching, WaitsEndOnTimeOrOnTheFlagAndNeverOnAPress) {
  auto& c = conversation("C");
  auto& timed = node<WaitNode>(c, "Timed");
  timed.wait_for_seconds = 0.5f;
  auto& flag = node<WaitNode>(c, "Flag");
  flag.waiting_for = Wait_Until::Bool_is_True;
  auto& zero = node<WaitNode>(c, "Zero");
  zero.wait_for_seconds = 0;
  auto& end = line(c, "End", "", "end");
  add_manager(&c);
  frames(2);
  ASSERT_EQ(c.Get_Current_Node(), &timed);
  // The press arrives while the timed wait is running and must not cut it short; the next check
  // still finds the same node.
  press_submit();
  engine.run_seconds(0.4);
  EXPECT_EQ(c.Get_Current_Node(), &timed);
  // Together with the 0.4 s above this makes 0.55 s, past the 0.5 s wait.
  engine.run_seconds(0.15);
  EXPECT_EQ(c.Get_Current_Node(), &flag);
  // The flag wait has no time limit, so two seconds change nothing while the flag is false.
  engine.run_seconds(2);
  EXPECT_EQ(c.Get_Current_Node(), &flag);
  VNSceneManager::Waiting_till_true = true;
  frames(1);
  EXPECT_EQ(c.Get_Current_Node(), &zero);
  // The node resets the shared flag when it goes on; left true, it would let a later wait for the
  // flag pass at once.
  EXPECT_FALSE(VNSceneManager::Waiting_till_true);
  // Even a wait of zero seconds takes a frame: Zero was still current after the last one and gives
  // way in this one.
  frames(1);
  EXPECT_TRUE(end.running());
}

}  // namespace
}  // namespace cadence::story
