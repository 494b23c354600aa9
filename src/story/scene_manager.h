// The one manager of a story scene: picks and starts the first conversation, turns the advance input into
// presses, keeps the dialogue log and the text settings, and shows and hides the story interface.
#pragma once

#include <map>
#include <string>

#include "engine/engine.h"
#include "formats/csv_reader.h"
#include "story/conversation.h"
#include "story/types.h"

namespace cadence::story {

// How a node resolves a name or a text field.
enum class Dialogue_Source { Text_From_Editor = 0, Localized_Text_From_CSV = 1, Text_From_String_Stat = 2 };

struct VNProperties {
  // The name of the story interface's canvas object.
  static constexpr const char* canvas_name = "DialogueCanvas";
};

class VNSceneManager : public Component {
 public:
  static void reflect(Reflect<VNSceneManager>& r);

  Ref<ConversationManager> starting_conversation;
  Ref<ConversationManager> Episode0, Episode1, Episode2, Episode3, Episode4, Episode5, Episode6, Episode7, Episode8,
      Episode9, Episode10, Episode11, Episode12, Episode101, Episode102, Episode103, Chara1_op, Chara2_op, Chara3_op;
  std::string Submit_key = "Submit";
  bool fast_forwarding = false;
  Resource<TextAsset> Localized_Dialogue_CSV;
  formats::LocalizedDictionary Localized_Dialogue_Dictionaries;
  bool hide_UI_at_start = false;
  float play_time = 0;
  bool can_save = true;
  bool load_user_preferences = true;

  static bool verbose_debug_logs;
  static Ref<ConversationManager> current_conversation;
  static Ref<VNSceneManager> scene_manager;
  static std::map<std::string, std::string, std::less<>> text_logs;
  static bool Waiting_till_true;
  static float text_scroll_speed;
  static int text_size;

  void awake() override;
  void start() override;
  void update() override;

  void Start_Conversation(ConversationManager* conversation);
  void Start_Conversation_Object(GameObject* object);
  void Button_Pressed();
  void Back_Button_Pressed();
  void Fast_Forward() { fast_forwarding = true; }
  void Stop_Fast_Forward() { fast_forwarding = false; }
  void Show_UI(bool show_ui);
  void Add_To_Log(const std::string& heading, const std::string& text, const std::string& log_category);
  std::string Get_Localized_Dialogue_Entry(const std::string& key);
  void Text_Scroll_Speed_Change(float new_speed);
  void Text_Size_Change(float new_text_size);
  void Text_Autosize_Change(bool toggle);
  static std::string GetStringFromSource(const std::string& incoming_value, Dialogue_Source source,
                                         bool fetch_localized_stat_value);
  Routine Start_Scene();

  const std::string& Conversation_log() const { return conversation_log_; }
  // Stores the log, drops whole lines from the front while it is over the limit, and shows it.
  void set_Conversation_log(std::string value);

  // The first conversation for a story number (the selection state's ChooseStory); null for a number with
  // none, or an empty field (the caller then keeps starting_conversation).
  ConversationManager* conversation_for_story(int story) const;

 private:
  std::string conversation_log_;
  int log_character_limit_ = 5000;
  float fast_forward_delay_ = 0.3f;
  float super_speed_delay_ = 0;
};

// Forgets everything the story keeps process-wide (current conversation, logs, stats, speed): a fresh start for
// tests and the story command.
void reset_story_state();

}  // namespace cadence::story
