/*
 * Drives a story scene: picks the first conversation, turns input into steps through it, and keeps
 * the log, text settings and localized dialogue. awake() publishes the instance and reads the
 * dialogue table; start() chooses the conversation and applies preferences, and a routine begins
 * it a frame later. From then on update() and the button operations pass presses to
 * current_conversation. The interface is reached through UIManager::ui_manager, which may be
 * absent, so it is checked before use. The statics outlive a scene until reset_story_state() puts
 * them back.
 */
#include "story/scene_manager.h"

#include "player/chara_mgr.h"
#include "story/helpers.h"
#include "story/stats.h"
#include "story/ui_manager.h"
#include "story/localization_manager.h"
#include "story/save/save_file.h"
#include "story/save/save_manager.h"

namespace cadence::story {

bool VNSceneManager::verbose_debug_logs = false;
Ref<ConversationManager> VNSceneManager::current_conversation;
Ref<VNSceneManager> VNSceneManager::scene_manager;
std::map<std::string, std::string, std::less<>> VNSceneManager::text_logs;
bool VNSceneManager::Waiting_till_true = false;
float VNSceneManager::text_scroll_speed = 0.02f;
int VNSceneManager::text_size = 18;

void VNSceneManager::reflect(Reflect<VNSceneManager>& r) {
  r.name("VNSceneManager")
      .field("starting_conversation", &VNSceneManager::starting_conversation)
      .field("Episode0", &VNSceneManager::Episode0)
      .field("Episode1", &VNSceneManager::Episode1)
      .field("Episode2", &VNSceneManager::Episode2)
      .field("Episode3", &VNSceneManager::Episode3)
      .field("Episode4", &VNSceneManager::Episode4)
      .field("Episode5", &VNSceneManager::Episode5)
      .field("Episode6", &VNSceneManager::Episode6)
      .field("Episode7", &VNSceneManager::Episode7)
      .field("Episode8", &VNSceneManager::Episode8)
      .field("Episode9", &VNSceneManager::Episode9)
      .field("Episode10", &VNSceneManager::Episode10)
      .field("Episode11", &VNSceneManager::Episode11)
      .field("Episode12", &VNSceneManager::Episode12)
      .field("Episode101", &VNSceneManager::Episode101)
      .field("Episode102", &VNSceneManager::Episode102)
      .field("Episode103", &VNSceneManager::Episode103)
      .field("Chara1_op", &VNSceneManager::Chara1_op)
      .field("Chara2_op", &VNSceneManager::Chara2_op)
      .field("Chara3_op", &VNSceneManager::Chara3_op)
      .field("Submit_key", &VNSceneManager::Submit_key)
      .field("fast_forwarding", &VNSceneManager::fast_forwarding)
      .field("Localized_Dialogue_CSV", &VNSceneManager::Localized_Dialogue_CSV)
      .field("hide_UI_at_start", &VNSceneManager::hide_UI_at_start)
      .field("can_save", &VNSceneManager::can_save)
      .field("load_user_preferences", &VNSceneManager::load_user_preferences)
      .field("log_character_limit", &VNSceneManager::log_character_limit_)
      .field("fast_forward_delay", &VNSceneManager::fast_forward_delay_)
      .operation("Start_Conversation", &VNSceneManager::Start_Conversation_Object)
      .operation("Button_Pressed", &VNSceneManager::Button_Pressed)
      .operation("Back_Button_Pressed", &VNSceneManager::Back_Button_Pressed)
      .operation("Fast_Forward", &VNSceneManager::Fast_Forward)
      .operation("Stop_Fast_Forward", &VNSceneManager::Stop_Fast_Forward)
      .operation("Show_UI", &VNSceneManager::Show_UI)
      .operation("Text_Scroll_Speed_Change", &VNSceneManager::Text_Scroll_Speed_Change)
      .operation("Text_Size_Change", &VNSceneManager::Text_Size_Change)
      .operation("Text_Autosize_Change", &VNSceneManager::Text_Autosize_Change)
      .routine("Start_Scene", &VNSceneManager::Start_Scene);
}

void VNSceneManager::awake() {
  scene_manager = this;
  // The time scale belongs to the engine, not the scene, so a value left by an earlier scene could
  // carry over.
  engine().time().set_time_scale(1);
  // Without a table the dictionaries stay empty, and Get_Localized_Dialogue_Entry() then fails at
  // the language lookup.
  if (!Localized_Dialogue_CSV) {
    engine().log().info("No Localized_Dialogue_CSV specified. Localization for DialogueNodes is not available",
                        game_object());
    return;
  }
  Localized_Dialogue_Dictionaries = formats::CSVReader::Generate_Localized_Dictionary(
      Localized_Dialogue_CSV->text, [this](const formats::TableIssue& issue) {
        engine().log().warning(Localized_Dialogue_CSV.path() + ": " +
                                   (issue.kind == formats::TableIssue::Kind::DuplicateKey
                                        ? "key \"" + issue.key + "\" repeats in row " + std::to_string(issue.row + 1)
                                        : "language \"" + issue.language + "\" repeats in the header"),
                               game_object());
      });
}

ConversationManager* VNSceneManager::conversation_for_story(int story) const {
  const Ref<ConversationManager>* field = nullptr;
  // The position in this array is the story number, so the order matters; the range check below
  // keeps other numbers from indexing it. Numbers with no field, such as 13 or 104, give null, as
  // does a known number whose field is unset.
  const Ref<ConversationManager>* episodes[] = {&Episode0, &Episode1, &Episode2,  &Episode3,  &Episode4,
                                                &Episode5, &Episode6, &Episode7,  &Episode8,  &Episode9,
                                                &Episode10, &Episode11, &Episode12};
  if (story >= 0 && story <= 12) field = episodes[story];
  if (story == 101) field = &Episode101;
  if (story == 102) field = &Episode102;
  if (story == 103) field = &Episode103;
  if (story == 201) field = &Chara1_op;
  if (story == 202) field = &Chara2_op;
  if (story == 203) field = &Chara3_op;
  return field ? field->get() : nullptr;
}

void VNSceneManager::start() {
  if (player::CharaMgr* chosen = player::CharaMgr::instance.get()) {
    int story = chosen->ChooseStory;
    if (ConversationManager* first = conversation_for_story(story)) {
      // This has to be set before the Start_Scene() routine reads it a frame later. With no
      // CharaMgr the scene's own value stands.
      starting_conversation = first;
    } else {
      // An unset episode field would leave the player on an empty screen; the scene's own start is the fallback.
      engine().log().warning("No first conversation for story " + std::to_string(story) +
                                 "; starting starting_conversation instead",
                             game_object());
    }
  }
  Show_UI(!hide_UI_at_start);
  // These calls also write the values back to the settings, so a text size not stored before is
  // stored as 25. With load_user_preferences off, text_size keeps its value, 18 at first.
  if (load_user_preferences) {
    Settings& s = engine().settings();
    Text_Scroll_Speed_Change(s.get_float("TextScrollSpeed", 0.02f));
    Text_Size_Change(static_cast<float>(s.get_int("TextSize", 25)));
    Text_Autosize_Change(s.get_int("TextAutosize", 1) != 0);
    if (UIManager* ui = UIManager::ui_manager.get(); ui && ui->font_drop_down) ui->font_drop_down->EnableFontMenu();
  }
  start_routine(Start_Scene());
  StatsManager::Load_All_Items();
  if (!can_save)
    if (UIManager* ui = UIManager::ui_manager.get(); ui && ui->save_button) ui->save_button->interactable = false;
}

Routine VNSceneManager::Start_Scene() {
  // The wait lets the rest of start(), such as loading the items, finish before the first node
  // runs.
  co_await next_frame();
  if (starting_conversation)
    starting_conversation->Start_Conversation();
  else
    engine().log().info("Starting_conversation is null, please set this in the VNSceneManager", game_object());
}

namespace {
// Whether the advance input goes to the interface instead: a focused text entry takes the keys, and a
// selected button takes Submit (the event system clicks it, earlier in the frame).
bool submit_taken_by_interface() {
  EventSystem* es = EventSystem::current();
  return es && (es->keyboard_taken() || es->submit_used_this_frame());
}
}  // namespace

void VNSceneManager::update() {
  Engine& e = engine();
  // Play time grows before the pause check, so time in the pause menu counts too. The delay
  // shrinks by scaled time and stands still while the time scale is 0.
  play_time += e.time().delta();
  super_speed_delay_ -= e.time().delta() * e.time().time_scale();
  // Behind the pause menu nothing advances: a press there would finish lines the player cannot see.
  if (Pause::story_paused()) return;
  bool by_input = !submit_taken_by_interface();
  // A fresh press ignores the delay; a held key and fast forward wait for it to run out, and fast
  // forward goes on even when the interface has the keys. With a delay of 0.2 at time scale 1,
  // holding the key advances at the press and then roughly 0.2 seconds apart.
  bool fire = (by_input && e.input().button_down(Submit_key)) ||
              (by_input && super_speed_delay_ <= 0 && e.input().button(Submit_key)) ||
              (fast_forwarding && super_speed_delay_ <= 0);
  if (!fire) return;
  // A fresh press restarts the delay as well, so a key kept down does not repeat before it is
  // over.
  super_speed_delay_ = fast_forward_delay_;
  Button_Pressed();
}

void VNSceneManager::Start_Conversation(ConversationManager* conversation) {
  if (conversation) conversation->Start_Conversation();
}

void VNSceneManager::Start_Conversation_Object(GameObject* object) {
  if (ConversationManager* c = object ? object->get_component<ConversationManager>() : nullptr) c->Start_Conversation();
}

void VNSceneManager::Button_Pressed() {
  // Checked here as well as in update(), because this is also an operation that can be called
  // directly.
  if (Pause::story_paused()) return;
  if (ConversationManager* c = current_conversation.get()) c->Button_Pressed();
}

void VNSceneManager::Back_Button_Pressed() {
  if (Pause::story_paused()) return;
  if (ConversationManager* c = current_conversation.get()) c->Go_Back_One_Node();
}

void VNSceneManager::Show_UI(bool show_ui) {
  if (UIManager* ui = UIManager::ui_manager.get()) {
    if (ui->entire_UI_panel) ui->entire_UI_panel->set_active(show_ui);
    if (ui->ingame_UI_menu) ui->ingame_UI_menu->set_active(show_ui);
  }
  // Otherwise update() would keep advancing lines behind the hidden UI. Showing the UI again does
  // not turn fast forward back on.
  if (!show_ui) fast_forwarding = false;
}

// The same line goes to the running log, which is trimmed to the limit, and to its category in
// text_logs, which is not trimmed and is created on first use.
void VNSceneManager::Add_To_Log(const std::string& heading, const std::string& text, const std::string& log_category) {
  std::string line = heading.empty() ? text : "<b>" + heading + "</b>: " + text;
  line += "\n";
  set_Conversation_log(conversation_log_ + line);
  text_logs[log_category] += line;
  UIManager* ui = UIManager::ui_manager.get();
  if (!ui || !ui->log_text) return;
  // The layout has to take in the new text first, since the scroll position is relative to the
  // content's height.
  Canvas::force_update_canvases();
  // The newest line is at the bottom: keep it in view.
  for (GameObject* o = ui->log_text->game_object().parent(); o; o = o->parent())
    if (auto* scroll = o->get_component<ScrollRect>()) {
      scroll->set_vertical_normalized_position(0);
      break;
    }
}

void VNSceneManager::set_Conversation_log(std::string value) {
  // One cut at the end of the oldest whole lines over the limit: the log grows a line at a time, and cutting
  // line by line from the front would copy it once per dropped line.
  size_t cut = 0;
  // A negative limit counts as 0; cast directly it would become a huge size and nothing would be
  // cut.
  const size_t limit = static_cast<size_t>(std::max(log_character_limit_, 0));
  while (value.size() - cut > limit) {
    // With a limit of 10 and three lines of 5 characters, newlines included, 15 is over, so cut
    // moves to 5 and the remaining 10 fit. A newest line longer than the limit is dropped too, and
    // text with no newline left is cut whole, which ends the loop.
    size_t nl = value.find('\n', cut);
    cut = nl == std::string::npos ? value.size() : nl + 1;
  }
  value.erase(0, cut);
  conversation_log_ = std::move(value);
  if (UIManager* ui = UIManager::ui_manager.get(); ui && ui->log_text) ui->log_text->text = conversation_log_;
}

std::string VNSceneManager::Get_Localized_Dialogue_Entry(const std::string& key) {
  if (key.empty()) {
    engine().log().error("Get_Localized_Dialogue_Entry key passed in is null or empty", game_object());
    return {};
  }
  const std::string& language = LocalizationManager::Language;
  auto table = Localized_Dialogue_Dictionaries.find(language);
  if (table == Localized_Dialogue_Dictionaries.end()) {
    engine().log().error("Get_Localized_Dialogue_Entry could not find language " + language, game_object());
    return {};
  }
  auto row = table->second.find(key);
  if (row == table->second.end()) {
    engine().log().error("Get_Localized_Dialogue_Entry could not find the key " + key, game_object());
    return {};
  }
  return row->second;
}

void VNSceneManager::Text_Scroll_Speed_Change(float new_speed) {
  UIManager* ui = UIManager::ui_manager.get();
  if (ui && ui->text_scroll_speed_slider) ui->text_scroll_speed_slider->set_value(new_speed);
  text_scroll_speed = new_speed;
  engine().settings().set_float("TextScrollSpeed", new_speed);
  engine().settings().save();
}

void VNSceneManager::Text_Size_Change(float new_text_size) {
  // The fraction is dropped before the value is shared out: 18.9 becomes 18 in the settings, the
  // slider and the panel alike.
  text_size = static_cast<int>(new_text_size);
  engine().settings().set_int("TextSize", text_size);
  engine().settings().save();
  UIManager* ui = UIManager::ui_manager.get();
  if (ui && ui->text_size_slider) ui->text_size_slider->set_value(static_cast<float>(text_size));
  if (ui && ui->text_panel) ui->text_panel->font_size = text_size;
}

void VNSceneManager::Text_Autosize_Change(bool toggle) {
  engine().settings().set_int("TextAutosize", toggle ? 1 : 0);
  UIManager* ui = UIManager::ui_manager.get();
  // The interface changes when both the toggle and the text panel exist, while the choice is
  // stored either way. The size slider is locked while autosize is on.
  if (ui && ui->text_autosize && ui->text_panel) {
    ui->text_autosize->set_is_on(toggle);
    ui->text_panel->best_fit = toggle;
    if (ui->text_size_slider) ui->text_size_slider->interactable = !toggle;
  }
  engine().settings().save();
}

std::string VNSceneManager::GetStringFromSource(const std::string& incoming_value, Dialogue_Source source,
                                                bool fetch_localized_stat_value) {
  UIManager* ui = UIManager::ui_manager.get();
  switch (source) {
    case Dialogue_Source::Text_From_Editor: return incoming_value;
    case Dialogue_Source::Localized_Text_From_CSV: return ui ? ui->Get_Localized_UI_Entry(incoming_value) : std::string();
    case Dialogue_Source::Text_From_String_Stat: {
      // The stat's name doubles as the fallback text for an unknown stat or an empty value. If the
      // stat hero holds Ann, hero gives Ann; with fetch_localized_stat_value on and a UIManager
      // present, Ann is instead the key of the localized entry returned.
      if (!StatsManager::String_Stat_Exists(incoming_value)) return incoming_value;
      std::string value = StatsManager::Get_String_Stat(incoming_value);
      if (value.empty()) return incoming_value;
      return fetch_localized_stat_value && ui ? ui->Get_Localized_UI_Entry(value) : value;
    }
  }
  return incoming_value;
}

// Puts the statics back to their starting values for a fresh story in the same process; a new
// static has to be added here too, or its value carries over. The numbers 0.02 and 18 repeat the
// initial values at the top and must change with them. Clearing saved_games empties the list in
// memory, not the file.
void reset_story_state() {
  runner::reset();
  VNSceneManager::current_conversation = nullptr;
  VNSceneManager::scene_manager = nullptr;
  VNSceneManager::text_logs.clear();
  VNSceneManager::Waiting_till_true = false;
  VNSceneManager::text_scroll_speed = 0.02f;
  VNSceneManager::text_size = 18;
  VNSceneManager::verbose_debug_logs = false;
  StatsManager::numbered_stats.entries.clear();
  StatsManager::boolean_stats.entries.clear();
  StatsManager::string_stats.entries.clear();
  StatsManager::items.clear();
  SaveManager::saved_games.clear();
  SaveFile::forget_loads();
  UIManager::ui_manager = nullptr;
  Pause::pause = nullptr;
  // The first supported language is the default, so that list must not be empty.
  LocalizationManager::Language = LocalizationManager::Supported_Languages.front();
}

}  // namespace cadence::story
