/*
 * Runs the points where a conversation branches or pauses: nodes that test conditions, offer
 * choice buttons, hand over to another conversation or wait. Run_Node starts a routine that does
 * the work, and Finish_Node stops the node's routines before the base class finishes it. If and
 * choice nodes share one condition test and join several conditions strictly from left to right.
 * All choice nodes draw on the same buttons of the UIManager, so each sets them up afresh when
 * shown and disarms them when the story moves on. Changes of conversation take care that an old
 * conversation's chain does not start beside the new one.
 */
#include "story/branching.h"

#include "story/scene_manager.h"
#include "story/staging_seam.h"
#include "story/ui_manager.h"

namespace cadence {
// Scene data holds a Flag as a bare bool, so the bool reader fills its `on` member directly and
// its result is passed on.
std::string FieldCodec<story::Flag>::read(story::Flag& out, const nlohmann::json& j, LoadContext& ctx) {
  return FieldCodec<bool>::read(out.on, j, ctx);
}
}  // namespace cadence

namespace cadence::story {

namespace {

// Only grows a list: entries beyond `n` that came from scene data are kept, and new ones get the
// type's default value.
template <class T>
void pad_to(std::vector<T>& v, size_t n) {
  if (v.size() < n) v.resize(n);
}

// Lets short lists from scene data be read without padding: an index past the end yields a shared
// default value, such as false, 0 or an empty text. The result may refer into the vector, so it
// must not be kept across a resize.
template <class T>
const T& at(const std::vector<T>& v, size_t i) {
  static const T none{};
  return i < v.size() ? v[i] : none;
}

// IfNode and ChoiceNode cast their own enums to `kind`, so both must keep the numbering bool,
// float, string, null object from 0 to 3; reordering either one silently changes which test runs.
// Any other number counts as met: joined by And it leaves the result as it was, joined by Or it
// makes it true.
bool stat_condition(int kind, const std::string& stat, bool bool_value, Float_Stat_Comparator comparator,
                    float float_value, const std::string& string_value, Result string_is,
                    const Ref<GameObject>& null_object, bool& known) {
  known = true;
  switch (kind) {
    case 0: return StatsManager::Compare_Bool_Stat_To(stat, bool_value);
    case 1: return StatsManager::Compare_Float_Stat(stat, comparator, float_value);
    case 2: return StatsManager::Compare_String_Stat_To(stat, string_value, string_is == Result::Is);
    case 3: return object_is_null_holds(null_object, bool_value);
    default: known = false; return true;
  }
}

UIManager* ui() { return UIManager::ui_manager.get(); }

}  // namespace

// An object already being destroyed counts as missing although the reference still resolves. With
// `compare_value` true the test holds for a missing object, with false for a living one.
bool object_is_null_holds(const Ref<GameObject>& object, bool compare_value) {
  bool missing = !object || object->destroying();
  return missing == compare_value;
}

// A missing or dying object counts as inactive, so it satisfies a test for false instead of
// failing both ways.
bool object_is_active_holds(const Ref<GameObject>& object, bool compare_value) {
  bool active = object && !object->destroying() && object->active_self();
  return active == compare_value;
}

// --- IfNode ---------------------------------------------------------------------------------------------------

void IfNode::reflect(Reflect<IfNode>& r) {
  // The strings are the names under which the data is bound, so renaming a member is harmless
  // while renaming its string cuts off existing scene data.
  r.name("IfNode")
      .base<Node>()
      .field("Number_Of_Conditions", &IfNode::Number_Of_Conditions)
      .field("Conditions", &IfNode::Conditions)
      .field("Stat_Name", &IfNode::Stat_Name)
      .field("Bool_Compare_Value", &IfNode::Bool_Compare_Value)
      .field("Float_Compare_Value", &IfNode::Float_Compare_Value)
      .field("String_Compare_Value", &IfNode::String_Compare_Value)
      .field("String_Is", &IfNode::String_Is)
      .field("Float_Stat_Is", &IfNode::Float_Stat_Is)
      .field("Check_Null_Object", &IfNode::Check_Null_Object)
      .field("Check_Active_Object", &IfNode::Check_Active_Object)
      .field("Logic", &IfNode::Logic)
      .field("Is_Condition_Met", &IfNode::Is_Condition_Met)
      .field("Action", &IfNode::Action)
      .field("Conversation_To_Switch_To", &IfNode::Conversation_To_Switch_To)
      .field("Node_To_Switch_To", &IfNode::Node_To_Switch_To)
      .field("Continue_Conversation", &IfNode::Continue_Conversation)
      .field("Custom_Actions", &IfNode::Custom_Actions)
      .routine("Running", &IfNode::Running);
}

// Folds the conditions from left to right without precedence; Logic[k - 1] joins condition k to
// everything before it. For example, true Or true And false gives (true or true) and false, which
// is false, where C++ precedence would give true. With no conditions the result is true.
bool IfNode::evaluate() {
  int n = std::clamp(Number_Of_Conditions, 0, max_number_of_conditions);
  bool result = true;
  for (int i = 0; i < n; ++i) {
    size_t k = static_cast<size_t>(i);
    bool holds;
    Condition kind = at(Conditions, k);
    // This kind is tested here because stat_condition, shared with the choices, does not know it.
    if (kind == Condition::Object_Is_Active) {
      holds = object_is_active_holds(at(Check_Active_Object, k), at(Bool_Compare_Value, k));
    } else {
      bool known;
      holds = stat_condition(static_cast<int>(kind), at(Stat_Name, k), at(Bool_Compare_Value, k), at(Float_Stat_Is, k),
                             at(Float_Compare_Value, k), at(String_Compare_Value, k), at(String_Is, k),
                             at(Check_Null_Object, k), known);
    }
    if (i == 0)
      result = holds;
    else if (at(Logic, k - 1) == Boolean_Logic::And)
      result = result && holds;
    else
      result = result || holds;
  }
  return result;
}

void IfNode::Run_Node() { start_routine(Running()); }

// The conditions are read one frame after the node starts, so they see the stats and objects as
// they are by then.
Routine IfNode::Running() {
  co_await next_frame();
  bool result = evaluate();
  // The action runs when the outcome is the one asked for: true with Met, or false with the other
  // setting. In the two remaining cases the node simply finishes and the conversation goes on.
  bool act = result == (Is_Condition_Met == Condition_Is::Met);
  if (!act) {
    Finish_Node();
    co_return;
  }
  switch (Action) {
    case Requirement_Met_Action::Change_Conversation:
      if (Conversation_To_Switch_To)
        Conversation_To_Switch_To->Start_Conversation();
      else
        engine().log().error("No conversation to switch to", game_object());
      break;
    case Requirement_Met_Action::Jump_to_Middle_of_Conversation: {
      Node* target = Node_To_Switch_To.get();
      if (!target) {
        engine().log().error("Node to switch to not set in IfNode", game_object());
        break;
      }
      // The target may belong to a different conversation, so the one to start is looked up from
      // the target and not from this node.
      ConversationManager* c = target->own_conversation();
      if (!c) {
        engine().log().error("Couldn't find Conversation associated with Node: " + target->game_object().name,
                             game_object());
        break;
      }
      c->Start_At_Node(target);
      break;
    }
    case Requirement_Met_Action::Custom_Events:
      Custom_Actions.invoke();
      // Without Continue_Conversation the node stays current after its actions, and something else
      // has to move the story, for instance ChoicesManager::Continue_Conversation.
      if (Continue_Conversation) Finish_Node();
      break;
  }
}

// Stopping the routines first keeps a test that is still waiting for its frame from branching
// after the node was finished from outside.
void IfNode::Finish_Node() {
  stop_all_routines();
  Node::Finish_Node();
}

// --- ChoiceNode -----------------------------------------------------------------------------------------------

void ChoiceNode::reflect(Reflect<ChoiceNode>& r) {
  r.name("ChoiceNode")
      .base<Node>()
      .field("Name_Of_Choice", &ChoiceNode::Name_Of_Choice)
      .field("Number_Of_Choices", &ChoiceNode::Number_Of_Choices)
      .field("Hide_Dialogue_UI", &ChoiceNode::Hide_Dialogue_UI)
      .field("randomize_choices_order", &ChoiceNode::randomize_choices_order)
      .field("Localize_Choice_Text", &ChoiceNode::Localize_Choice_Text)
      .field("Button_Text", &ChoiceNode::Button_Text)
      .field("Has_Requirements", &ChoiceNode::Has_Requirements)
      .field("Requirement_Not_Met_Actions", &ChoiceNode::Requirement_Not_Met_Actions)
      .field("Disabled_Text", &ChoiceNode::Disabled_Text)
      .field("Show_Choice_Was_Selected_Before", &ChoiceNode::Show_Choice_Was_Selected_Before)
      .field("Choice_Been_Clicked_Before", &ChoiceNode::Choice_Been_Clicked_Before)
      .field("default_selection", &ChoiceNode::default_selection)
      .field("Stat_Name", &ChoiceNode::Stat_Name)
      .field("Requirement_Type", &ChoiceNode::Requirement_Type)
      .field("Logic", &ChoiceNode::Logic)
      .field("Float_Stat_Is", &ChoiceNode::Float_Stat_Is)
      .field("Float_Compare_Value", &ChoiceNode::Float_Compare_Value)
      .field("Bool_Compare_Value", &ChoiceNode::Bool_Compare_Value)
      .field("String_Compare_Value", &ChoiceNode::String_Compare_Value)
      .field("String_Is", &ChoiceNode::String_Is)
      .field("Check_Null_Object", &ChoiceNode::Check_Null_Object)
      .field("Button_Events", &ChoiceNode::Button_Events)
      .field("use_image_native_size_for_buttons", &ChoiceNode::use_image_native_size_for_buttons)
      .field("choice_button_images", &ChoiceNode::choice_button_images)
      .operation("Clear_Choices", &ChoiceNode::Clear_Choices)
      .operation("Choice_Clicked", &ChoiceNode::Choice_Clicked)
      .routine("Running", &ChoiceNode::Running);
}

namespace {
// Gives null without an interface, for an index outside its list and for an empty slot, so loops
// can run up to the fixed maximum and skip what the interface lacks.
Button* choice_button(int k) {
  UIManager* u = ui();
  if (!u || k < 0 || static_cast<size_t>(k) >= u->choice_buttons.size()) return nullptr;
  return u->choice_buttons[static_cast<size_t>(k)].get();
}
Text* button_text(Button& b) { return b.game_object().get_component_in_children<Text>(true); }
// The marker is by convention the second Image found in the button's hierarchy, so reordering a
// button's images changes which one is switched. A button with a single image has no marker.
Image* taken_marker(Button& b) {
  auto images = b.game_object().get_components_in_children<Image>(true);
  return images.size() > 1 ? images[1] : nullptr;
}
}  // namespace

// Brings the lists to full size so that the code after it can index them directly. The requirement
// lists are flat tables with one row of `max_number_of_buttons` entries for each button, hence the
// squared size.
void ChoiceNode::pad() {
  const size_t buttons = max_number_of_buttons, reqs = buttons * buttons;
  pad_to(Button_Text, buttons);
  pad_to(Has_Requirements, buttons);
  pad_to(Requirement_Not_Met_Actions, buttons);
  pad_to(Disabled_Text, buttons);
  pad_to(Show_Choice_Was_Selected_Before, buttons);
  pad_to(Choice_Been_Clicked_Before, buttons);
  pad_to(Button_Events, buttons);
  pad_to(choice_button_images, buttons);
  pad_to(Stat_Name, reqs);
  pad_to(Requirement_Type, reqs);
  pad_to(Logic, reqs);
  pad_to(Float_Stat_Is, reqs);
  pad_to(Float_Compare_Value, reqs);
  pad_to(Bool_Compare_Value, reqs);
  pad_to(String_Compare_Value, reqs);
  pad_to(String_Is, reqs);
  pad_to(Check_Null_Object, reqs);
}

// The look of button 0 at start-up becomes the standard look for choices without an image of their
// own. The height kept here is the layout's preferred height, despite the name of the member.
void ChoiceNode::start() {
  pad();
  if (Button* b = choice_button(0)) {
    if (Image* img = b->game_object().get_component<Image>()) default_button_sprite_ = img->sprite;
    if (auto* le = b->game_object().get_component<LayoutElement>()) default_button_flexible_height_ = le->preferred_height;
  }
}

// Builds the stat name that records an answer: choice "Door" with button "Open it" gives "Door:
// Open it". It uses the unlocalized texts, so the record survives a change of language, but
// editing either text loses it, and nodes with equal texts share it.
std::string ChoiceNode::remembered_answer(int k) const {
  return Name_Of_Choice + ": " + at(Button_Text, static_cast<size_t>(k));
}

bool ChoiceNode::requirements_hold(int k) {
  pad();
  bool result = true;
  for (int j = 0; j < max_number_of_buttons; ++j) {
    // Entry j of button k sits at k * maximum + j; if the maximum were 10, button 2 would own
    // entries 20 to 29.
    size_t i = static_cast<size_t>(k * max_number_of_buttons + j);
    // Logic[i - 1] links the previous requirement to this one, and Done there ends the row. The
    // first requirement is always tested; the check on j also keeps button 0 from reading before
    // the start of the list.
    if (j >= 1 && Logic[i - 1] == Choice_Boolean_Logic::Done) break;
    bool known;
    bool holds = stat_condition(static_cast<int>(Requirement_Type[i]), Stat_Name[i], Bool_Compare_Value[i],
                                Float_Stat_Is[i], Float_Compare_Value[i], String_Compare_Value[i], String_Is[i],
                                Check_Null_Object[i], known);
    if (j == 0)
      result = holds;
    else if (Logic[i - 1] == Choice_Boolean_Logic::And)
      result = result && holds;
    else
      result = result || holds;
  }
  return result;
}

void ChoiceNode::Run_Node() {
  pad();
  start_routine(Running());
}

Routine ChoiceNode::Running() {
  co_await next_frame();
  UIManager* u = ui();
  if (!u) {
    engine().log().error("ChoiceNode needs a UIManager with a choice panel", game_object());
    co_return;
  }
  VNSceneManager* manager = VNSceneManager::scene_manager.get();
  // From here on the shared panel counts as this node's, which is what Stop_Node, Clear_Choices
  // and LanguageChanged go by.
  showing_ = true;
  if (u->choice_panel) u->choice_panel->set_active(true);
  if (u->choice_text_banner)
    u->choice_text_banner->text =
        Localize_Choice_Text && manager ? manager->Get_Localized_Dialogue_Entry(Name_Of_Choice) : Name_Of_Choice;
  if (Hide_Dialogue_UI && manager) manager->Show_UI(false);
  int n = std::clamp(Number_Of_Choices, 0, max_number_of_buttons);
  if (static_cast<int>(u->choice_buttons.size()) < n)
    engine().log().warning("ChoiceNode " + game_object().name + " offers " + std::to_string(n) +
                               " choices but the interface has " + std::to_string(u->choice_buttons.size()) +
                               " choice buttons",
                           game_object());
  for (int k = 0; k < n; ++k) {
    Button* b = choice_button(k);
    if (!b) continue;
    size_t kk = static_cast<size_t>(k);
    // A choice without any scene-data action is not offered, even when its index lies below
    // Number_Of_Choices.
    if (Button_Events[kk].bindings.empty()) {
      b->game_object().set_active(false);
      continue;
    }
    Image* img = b->game_object().get_component<Image>();
    auto* le = b->game_object().get_component<LayoutElement>();
    if (choice_button_images[kk]) {
      if (img) {
        img->sprite = choice_button_images[kk];
        if (use_image_native_size_for_buttons) {
          img->preserve_aspect = true;
          img->type = ImageType::Simple;
          img->set_native_size();
          if (le) le->preferred_height = -1;
        }
      }
    } else {
      // An earlier choice may have left its own picture on this shared button, so the standard
      // sprite, aspect setting and height are put back.
      if (img) {
        img->sprite = default_button_sprite_;
        img->preserve_aspect = false;
      }
      if (le) le->preferred_height = default_button_flexible_height_;
    }
    b->game_object().set_active(true);
    // Undoes the locked state that disarm_buttons or an unmet requirement left on the button.
    b->interactable = true;
    if (img) img->color = Color{};
    if (Text* t = button_text(*b))
      t->text = Localize_Choice_Text && manager ? manager->Get_Localized_Dialogue_Entry(Button_Text[kk]) : Button_Text[kk];
    // The marker follows the stat written by Choice_Clicked, not the node's own
    // Choice_Been_Clicked_Before list.
    if (Image* marker = taken_marker(*b))
      marker->set_enabled(Show_Choice_Was_Selected_Before[kk] && StatsManager::Get_Boolean_Stat(remembered_answer(k)));
    // Checked after the label is set, so that Disabled_Text can replace it. The click event is
    // emptied because it may still hold the answers of an earlier choice.
    if (Has_Requirements[kk] == Choice_Stat_Requirement::Has_Requirements && !requirements_hold(k)) {
      b->on_click = Event{};
      if (Requirement_Not_Met_Actions[kk] == Requirement_Not_Met_Action::Hide_Choice) {
        b->game_object().set_active(false);
      } else {
        b->interactable = false;
        if (img) img->color = u->disabled_choice_tint;
        if (Text* t = button_text(*b)) t->text = Disabled_Text[kk];
      }
      continue;
    }
    AddListeners(k);
  }
  // An earlier choice may have shown more buttons: with two choices offered, those from index 2 up
  // are switched off here.
  for (int k = n; k < max_number_of_buttons; ++k)
    if (Button* b = choice_button(k)) b->game_object().set_active(false);
  // The shuffle must come before the default selection, which judges top and bottom by the
  // buttons' places at that moment.
  if (randomize_choices_order) RandomizeButtonOrder();
  if (default_selection != Select_Default_Choice::None) {
    Button* best = nullptr;
    for (int k = 0; k < max_number_of_buttons; ++k) {
      Button* b = choice_button(k);
      // Hidden and locked buttons are passed over, so the default selection always lands on an
      // answer that can be given; if there is none, the selection is left alone.
      if (!b || !b->game_object().active_in_hierarchy() || !b->interactable) continue;
      int at_index = b->game_object().sibling_index();
      if (!best) {
        best = b;
        continue;
      }
      int best_index = best->game_object().sibling_index();
      if (default_selection == Select_Default_Choice::Top_Choice ? at_index <= best_index : at_index >= best_index)
        best = b;
    }
    if (best) SelectChoice(&best->game_object());
  }
}

void ChoiceNode::SelectChoice(GameObject* choice) {
  EventSystem* es = EventSystem::current();
  if (!es) return;
  es->set_selected(nullptr);
  es->set_selected(choice);
}

// Draws a place for each visible button independently. Places are counted from 1, as in
// UnrandomizeButtonOrder, so sibling 0 is never asked for.
void ChoiceNode::RandomizeButtonOrder() {
  engine().log().info("Randomizing choices button order");
  int n = std::clamp(Number_Of_Choices, 0, max_number_of_buttons);
  for (int k = 0; k < n; ++k) {
    Button* b = choice_button(k);
    if (b && b->game_object().active_self()) b->game_object().set_sibling_index(engine().random().range(1, n + 1));
  }
}

// Puts button k back at sibling k + 1, so button 0 goes to 1 and button 1 to 2. It covers every
// button up to the maximum, including those this choice did not offer.
void ChoiceNode::UnrandomizeButtonOrder() {
  for (int k = 0; k < max_number_of_buttons; ++k)
    if (Button* b = choice_button(k)) b->game_object().set_sibling_index(k + 1);
  engine().log().info("Unrandomizing choices button order");
}

void ChoiceNode::AddListeners(int k) {
  Button* b = choice_button(k);
  if (!b) return;
  // A fresh copy of the scene-data actions each run: handlers added to the node's own event would pile up and
  // answer twice the next time the choice runs.
  Event e = Button_Events[static_cast<size_t>(k)];
  // The button outlives this node's turn, so the handlers hold a checked reference and do nothing
  // once the node is gone.
  Ref<ChoiceNode> self = this;
  e.add_listener([self, k] {
    if (self) self->Choice_Clicked(k);
  });
  // Clear_Choices decides by where the story stands, so it belongs after the actions that may move
  // it.
  e.add_listener([self] {
    if (self) self->Clear_Choices();
  });
  // Replacing the whole event also drops whatever an earlier choice had attached to this button.
  b->on_click = std::move(e);
}

// Records the answer twice: in the node's own list and in the stat that later drives the marker.
// The button order is restored first, because the next choice uses the same buttons. An index out
// of range is ignored, since scene data can call this too.
void ChoiceNode::Choice_Clicked(int k) {
  pad();
  if (k < 0 || k >= max_number_of_buttons) return;
  if (randomize_choices_order) UnrandomizeButtonOrder();
  Choice_Been_Clicked_Before[static_cast<size_t>(k)].on = true;
  StatsManager::Set_Boolean_Stat(remembered_answer(k), true);
}

namespace {
// Takes the answers off the buttons: none of them does anything until a choice shows them again.
void disarm_buttons(bool hide) {
  UIManager* u = ui();
  if (!u) return;
  // Goes through all buttons of the interface, not just those this node offered.
  for (auto& ref : u->choice_buttons) {
    Button* b = ref.get();
    if (!b) continue;
    b->on_click = Event{};
    b->interactable = false;
    if (hide) b->game_object().set_active(false);
  }
  if (hide && u->choice_panel) u->choice_panel->set_active(false);
}
}  // namespace

void ChoiceNode::Clear_Choices() {
  ConversationManager* c = VNSceneManager::current_conversation.get();
  // An inactive conversation counts as having no current node, so the panel is then hidden along
  // with the buttons.
  Node* current = c && c->active ? c->Get_Current_Node() : nullptr;
  // Still this choice: the click did not move the story, so its buttons stay live.
  if (current == this && showing_) return;
  // Another choice comes next: its panel replaces this one's, but this one's buttons must not answer meanwhile.
  disarm_buttons(dynamic_cast<ChoiceNode*>(current) == nullptr);
}

// The cleanup is tied to `showing_` because otherwise the panel may already belong to another
// choice node.
void ChoiceNode::Stop_Node() {
  Node::Stop_Node();
  // Stopped without a click (a step back, a reset): nothing else would take the panel down.
  if (showing_) disarm_buttons(true);
  showing_ = false;
}

void ChoiceNode::Finish_Node() {
  Clear_Choices();
  // Cleared before the base class finishes the node, so that a later Clear_Choices no longer takes
  // this choice for an open one and does disarm the buttons.
  showing_ = false;
  stop_all_routines();
  Node::Finish_Node();
}

// Only the choice on screen may relabel the shared buttons. The lookup starts from the stored
// texts, not from what is displayed, so the language can be switched any number of times.
void ChoiceNode::LanguageChanged() {
  VNSceneManager* m = VNSceneManager::scene_manager.get();
  UIManager* u = ui();
  if (!m || !u || !showing_) return;
  pad();
  if (u->choice_text_banner) u->choice_text_banner->text = m->Get_Localized_Dialogue_Entry(Name_Of_Choice);
  int n = std::clamp(Number_Of_Choices, 0, max_number_of_buttons);
  for (int k = 0; k < n; ++k) {
    Button* b = choice_button(k);
    if (!b || Button_Events[static_cast<size_t>(k)].bindings.empty()) continue;
    if (Text* t = button_text(*b)) t->text = m->Get_Localized_Dialogue_Entry(Button_Text[static_cast<size_t>(k)]);
  }
}

// --- ChoicesManager -------------------------------------------------------------------------------------------

void ChoicesManager::reflect(Reflect<ChoicesManager>& r) {
  r.name("ChoicesManager")
      .operation("Change_Conversation", &ChoicesManager::Change_Conversation)
      .operation("Continue_Conversation", &ChoicesManager::Continue_Conversation)
      .operation("Write", &ChoicesManager::Write);
}

void ChoicesManager::Change_Conversation(GameObject* conversation_to_start) {
  // The target is resolved before anything is ended, so a wrong object leaves the running
  // conversation untouched.
  ConversationManager* target = conversation_to_start ? conversation_to_start->get_component<ConversationManager>() : nullptr;
  if (!target) {
    engine().log().error("Change_Conversation: no conversation on " +
                             (conversation_to_start ? conversation_to_start->path() : std::string("null")),
                         game_object());
    return;
  }
  // The jump replaces the old conversation: starting what it chains to as well would run two stories.
  if (ConversationManager* old = VNSceneManager::current_conversation.get()) old->Finish_Conversation_Without_Chain();
  target->Start_Conversation();
}

// Finishes whichever node is current, of any type; without a conversation or a current node it
// does nothing.
void ChoicesManager::Continue_Conversation() {
  ConversationManager* c = VNSceneManager::current_conversation.get();
  if (Node* n = c ? c->Get_Current_Node() : nullptr) n->Finish_Node();
}

void ChoicesManager::Write(std::string text) { engine().log().info("Test " + text); }

// --- ChangeConversationNode -----------------------------------------------------------------------------------

void ChangeConversationNode::reflect(Reflect<ChangeConversationNode>& r) {
  r.name("ChangeConversationNode")
      .base<Node>()
      .field("conversation_to_start", &ChangeConversationNode::conversation_to_start)
      .routine("Check_If_Actors_Have_Exited", &ChangeConversationNode::Check_If_Actors_Have_Exited);
}

void ChangeConversationNode::Run_Node() { start_routine(Check_If_Actors_Have_Exited()); }

// Holds the change back until no actor is on the way out, looking every 0.1 s: an exit that takes
// 0.25 s is noticed at about 0.3 s. If no counter is installed, nobody counts as leaving and the
// change happens at once.
Routine ChangeConversationNode::Check_If_Actors_Have_Exited() {
  while (true) {
    auto& exiting = StagingSeam::get().exiting_actor_count;
    if (!exiting || exiting() == 0) break;
    co_await wait_seconds(0.1);
  }
  StartNewConversation();
}

void ChangeConversationNode::StartNewConversation() {
  ConversationManager* own = own_conversation();
  ConversationManager* target = conversation_to_start.get();
  if (!target) {
    engine().log().error("ChangeConversationNode has no conversation_to_start; the conversation waits here",
                         game_object());
    return;
  }
  ConversationManager* chain = own ? own->start_conversation_when_done.get() : nullptr;
  // A chain that leads to the target itself is no conflict: it takes the ordinary path below,
  // which finishes without the chain, so the target is started only once.
  if (chain && chain != target) {
    // Finishing this conversation starts what it chains to, which would take over from the target at once:
    // the chain goes on, and the target is not started at all rather than run a few nodes and be cut off.
    engine().log().warning("ChangeConversationNode: " + own->game_object().name + " chains to " +
                               chain->game_object().name + ", which runs instead of " + target->game_object().name,
                           game_object());
    own->Finish_Conversation();
    return;
  }
  // The submitted step may run after either conversation has been destroyed, so it holds checked
  // references instead of raw pointers.
  Ref<ConversationManager> target_ref = target, own_ref = own;
  // One step: the target's first node runs once the old conversation is finished, not in between.
  runner::submit([target_ref, own_ref] {
    if (target_ref) target_ref->Start_Conversation();
    // When a conversation switches to itself, finishing it here would end the run that was just
    // started.
    if (own_ref && own_ref != target_ref) own_ref->Finish_Conversation_Without_Chain();
  });
}

// Stops the poll for leaving actors, so a node finished early does not start its target later on.
void ChangeConversationNode::Finish_Node() {
  stop_all_routines();
  Node::Finish_Node();
}

// --- WaitNode -------------------------------------------------------------------------------------------------

void WaitNode::reflect(Reflect<WaitNode>& r) {
  r.name("WaitNode")
      .base<Node>()
      .field("waiting_for", &WaitNode::waiting_for)
      .field("wait_for_seconds", &WaitNode::wait_for_seconds)
      .routine("Wait", &WaitNode::Wait)
      .routine("Wait_Until_Bool", &WaitNode::Wait_Until_Bool);
}

void WaitNode::Run_Node() {
  // The flag is static and shared by all wait nodes; clearing it first keeps a signal given before
  // this wait from ending it at once.
  VNSceneManager::Waiting_till_true = false;
  if (waiting_for == Wait_Until::Time)
    start_routine(Wait(wait_for_seconds));
  else
    start_routine(Wait_Until_Bool());
}

Routine WaitNode::Wait(float seconds) {
  co_await wait_seconds(seconds);
  Finish_Node();
}

// Looks at the flag once per frame until code elsewhere sets it; there is no time limit.
Routine WaitNode::Wait_Until_Bool() {
  while (!VNSceneManager::Waiting_till_true) co_await next_frame();
  Finish_Node();
}

void WaitNode::Finish_Node() {
  // Uses up the signal before the base class moves the story on, so one signal ends one wait.
  VNSceneManager::Waiting_till_true = false;
  stop_all_routines();
  Node::Finish_Node();
}

}  // namespace cadence::story
