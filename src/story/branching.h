// Nodes that branch and pause: the if node (stat and object conditions), the choice node (up to twenty answer
// buttons with requirements and remembered answers) and the choices manager its buttons call, the
// change-conversation node and the wait node.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/event.h"
#include "engine/ui/ui.h"
#include "story/conversation.h"
#include "story/stats.h"

namespace cadence::story {
struct Flag;
}
namespace cadence {
template <>
struct FieldCodec<story::Flag> {
  static std::string read(story::Flag& out, const nlohmann::json& j, LoadContext& ctx);
};
}  // namespace cadence

namespace cadence::story {

enum class Condition { Bool_Stat_Requirement = 0, Float_Stat_Requirement = 1, String_Stat_Requirement = 2, Object_Is_Null = 3, Object_Is_Active = 4 };
enum class Boolean_Logic { And = 0, Or = 1 };
enum class Result { Is = 0, Is_Not = 1 };
enum class Condition_Is { Met = 0, Not_Met = 1 };
enum class Requirement_Met_Action { Change_Conversation = 0, Jump_to_Middle_of_Conversation = 1, Custom_Events = 2 };
enum class Choice_Stat_Requirement { No_Requirement = 0, Has_Requirements = 1 };
enum class Requirement_Not_Met_Action { Hide_Choice = 0, Disable_Button = 1 };
enum class Choice_Boolean_Logic { Done = 0, And = 1, Or = 2 };
enum class Choice_Condition { Bool_Stat_Requirement = 0, Float_Stat_Requirement = 1, String_Stat_Requirement = 2, Object_Is_Null = 3 };
enum class Select_Default_Choice { None = 0, Top_Choice = 1, Bottom_Choice = 2 };
enum class Wait_Until { Time = 0, Bool_is_True = 1 };

// One entry of a list of flags in scene data (a list of bools cannot hand out references to its entries).
struct Flag {
  bool on = false;
  operator bool() const { return on; }
};

// The object conditions: each holds when the object's state equals the compare value, so both values of the
// flag mean something ("is null" true: the object is missing; "is active" false: it is not active). A missing
// object is not active.
bool object_is_null_holds(const Ref<GameObject>& object, bool compare_value);
bool object_is_active_holds(const Ref<GameObject>& object, bool compare_value);

class IfNode : public Node {
 public:
  static void reflect(Reflect<IfNode>& r);
  static constexpr int max_number_of_conditions = 10;

  int Number_Of_Conditions = 1;
  std::vector<Condition> Conditions;
  std::vector<std::string> Stat_Name;
  std::vector<Flag> Bool_Compare_Value;
  std::vector<float> Float_Compare_Value;
  std::vector<std::string> String_Compare_Value;
  std::vector<Result> String_Is;
  std::vector<Float_Stat_Comparator> Float_Stat_Is;
  std::vector<Ref<GameObject>> Check_Null_Object;
  std::vector<Ref<GameObject>> Check_Active_Object;
  std::vector<Boolean_Logic> Logic;
  Condition_Is Is_Condition_Met = Condition_Is::Met;
  Requirement_Met_Action Action = Requirement_Met_Action::Change_Conversation;
  Ref<ConversationManager> Conversation_To_Switch_To;
  Ref<Node> Node_To_Switch_To;
  bool Continue_Conversation = true;
  Event Custom_Actions;

  void Run_Node() override;
  void Finish_Node() override;
  Routine Running();
  // The conditions combined strictly left to right.
  bool evaluate();
};

class ChoiceNode : public Node {
 public:
  static void reflect(Reflect<ChoiceNode>& r);
  static constexpr int max_number_of_buttons = 20;

  std::string Name_Of_Choice;
  int Number_Of_Choices = 6;
  bool Hide_Dialogue_UI = true;
  bool randomize_choices_order = false;
  bool Localize_Choice_Text = false;
  std::vector<std::string> Button_Text;
  std::vector<Choice_Stat_Requirement> Has_Requirements;
  std::vector<Requirement_Not_Met_Action> Requirement_Not_Met_Actions;
  std::vector<std::string> Disabled_Text;
  std::vector<Flag> Show_Choice_Was_Selected_Before;
  std::vector<Flag> Choice_Been_Clicked_Before;
  Select_Default_Choice default_selection = Select_Default_Choice::None;
  std::vector<std::string> Stat_Name;
  std::vector<Choice_Condition> Requirement_Type;
  std::vector<Choice_Boolean_Logic> Logic;
  std::vector<Float_Stat_Comparator> Float_Stat_Is;
  std::vector<float> Float_Compare_Value;
  std::vector<Flag> Bool_Compare_Value;
  std::vector<std::string> String_Compare_Value;
  std::vector<Result> String_Is;
  std::vector<Ref<GameObject>> Check_Null_Object;
  std::vector<Event> Button_Events;
  bool use_image_native_size_for_buttons = false;
  std::vector<Resource<Sprite>> choice_button_images;

  void start() override;
  void Run_Node() override;
  void Stop_Node() override;
  void Finish_Node() override;
  Routine Running();
  void SelectChoice(GameObject* choice);
  void RandomizeButtonOrder();
  void UnrandomizeButtonOrder();
  void AddListeners(int choice_number);
  void Clear_Choices();
  void LanguageChanged();
  void Choice_Clicked(int choice_number);
  // The remembered-answer stat of a button: Name_Of_Choice + ": " + its unlocalised text.
  std::string remembered_answer(int choice_number) const;
  // Whether button k's requirements hold.
  bool requirements_hold(int choice_number);

 private:
  void pad();
  bool showing_ = false;
  Resource<Sprite> default_button_sprite_;
  float default_button_flexible_height_ = -1;
};

// The targets of the choice buttons' scene-data actions.
class ChoicesManager : public Component {
 public:
  static void reflect(Reflect<ChoicesManager>& r);
  // Leaves the current conversation (without starting what it chains to) for `conversation_to_start`.
  void Change_Conversation(GameObject* conversation_to_start);
  void Continue_Conversation();
  void Write(std::string text);
};

class ChangeConversationNode : public Node {
 public:
  static void reflect(Reflect<ChangeConversationNode>& r);
  Ref<ConversationManager> conversation_to_start;
  void Run_Node() override;
  void Finish_Node() override;
  Routine Check_If_Actors_Have_Exited();
  void StartNewConversation();
};

class WaitNode : public Node {
 public:
  static void reflect(Reflect<WaitNode>& r);
  Wait_Until waiting_for = Wait_Until::Time;
  float wait_for_seconds = 1;
  void Run_Node() override;
  void Finish_Node() override;
  Routine Wait(float seconds);
  Routine Wait_Until_Bool();
};

}  // namespace cadence::story
