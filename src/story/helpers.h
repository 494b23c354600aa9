// Small components around the conversation runner: autoplay, the story pause menu, starting a conversation
// on a click or any key, keyboard focus keeping, the item and log tabs, the instant interface nodes and a few
// display helpers.
#pragma once

#include <string>

#include "engine/engine.h"
#include "engine/event.h"
#include "engine/ui/ui.h"
#include "story/conversation.h"

namespace cadence::story {

class DialogueNode;

// Advances a finished line by itself after a pause (longer while the sound is muted, since no voice is heard).
class Autoplay : public Component {
 public:
  static void reflect(Reflect<Autoplay>& r);
  bool auto_playing = false;
  float auto_play_delay = 1.5f;
  // Extra pause after a line while the sound is muted.
  float muted_extra_delay = 0.5f;
  bool use_player_prefs = false;

  void start() override;
  void update() override;
  void ToggleAutoPlay();
  void SaveAutoPlayStatus();
  void SwapSprites();
  Routine Delay_Button_Press();

  bool advance_pending() const { return button_to_be_pressed_; }

 private:
  bool button_to_be_pressed_ = false;
  float cur_auto_play_delay_ = 1.5f;
  bool isAudioMuted_ = false;
  Ref<DialogueNode> cur_dialogue_;
  uint64_t cur_serial_ = 0;
  Resource<Sprite> normal_sprite_;
};

class SetAutoplayNode : public Node {
 public:
  static void reflect(Reflect<SetAutoplayNode>& r);
  bool set_autoplay_to = true;
  void Run_Node() override;
};

// The story pause menu: stops time (so printing, waits and autoplay stand still) and, as set, the sound. Scene
// data names it "story.Pause" (the stage has a Pause of its own).
class Pause : public Component {
 public:
  static void reflect(Reflect<Pause>& r);
  static Ref<Pause> pause;
  Ref<GameObject> pause_menu;
  Ref<GameObject> options_menu;
  std::string toggle_pause_key = "Pause";
  bool pause_all_audio_when_paused = false;
  bool pause_voices_when_paused = false;
  bool pause_music_when_paused = false;
  bool paused = false;

  void awake() override;
  void start() override;
  void Toggle_Pause();
  void PauseGame();
  void ResumeGame();
  void Toggle_Options();
  void SaveButtonClicked();

  // True while a story pause menu is up: advances are ignored then.
  static bool story_paused();
  // What the save button does; the story save writer fills it in.
  static std::function<void()>& save_writer();
};

// Starts a conversation when its object is clicked or tapped: a UI pointer handler (it needs a graphic to hit).
class ClickToStartConversation : public Component, public PointerHandler {
 public:
  static void reflect(Reflect<ClickToStartConversation>& r);
  Ref<ConversationManager> conversation_to_start;
  unsigned pointer_events() const override { return Click; }
  void on_pointer_click(const PointerEvent&) override;
  Routine Delay_Starting_Conversation();
};

class PressAnyKeyToStartConversation : public Component {
 public:
  static void reflect(Reflect<PressAnyKeyToStartConversation>& r);
  Ref<ConversationManager> conversation_to_start;
  void update() override;

 private:
  bool done_ = false;
};

// Keeps keyboard and pad focus on some active element: this one, whenever nothing (active) is selected.
class SelectThisObjectIfNull : public Component {
 public:
  static void reflect(Reflect<SelectThisObjectIfNull>& r) { r.name("SelectThisObjectIfNull"); }
  void on_enable() override;
  void update() override;

 private:
  Routine select_next_frame();
};

class TopbarClicked : public Component {
 public:
  static void reflect(Reflect<TopbarClicked>& r);
  void ItemsButtonClicked();
  void LogButtonClicked();
};

class HideShowUINode : public Node {
 public:
  static void reflect(Reflect<HideShowUINode>& r);
  bool Make_UI_Visible = true;
  void Run_Node() override;
  void Finish_Node() override;
};

class PerformActionsNode : public Node {
 public:
  static void reflect(Reflect<PerformActionsNode>& r);
  Event Actions;
  void Run_Node() override;
  void Button_Pressed() override { Finish_Node(); }
  void Finish_Node() override;
};

class SetActiveGameobjectNode : public Node {
 public:
  static void reflect(Reflect<SetActiveGameobjectNode>& r);
  Ref<GameObject> object_to_modify;
  bool set_active = true;
  void Run_Node() override;
  void Finish_Node() override;
};

// Brings a hidden story interface back on any key.
class EnableIfKeyPressed : public Component {
 public:
  static void reflect(Reflect<EnableIfKeyPressed>& r) { r.name("EnableIfKeyPressed"); }
  void update() override;
};

// Shows its object while the current line is fully printed (a "next" arrow).
class DisplayIfDialogueIsDonePrinting : public Component {
 public:
  static void reflect(Reflect<DisplayIfDialogueIsDonePrinting>& r);
  Ref<GameObject> object_to_activate;
  void start() override;
  void update() override;
};

class StopFastForwardingWhenDisabled : public Component {
 public:
  static void reflect(Reflect<StopFastForwardingWhenDisabled>& r) { r.name("StopFastForwardingWhenDisabled"); }
  void on_disable() override;
};

class ConstantlyRotate : public Component {
 public:
  static void reflect(Reflect<ConstantlyRotate>& r);
  Vec3 rotation_speed{0, 0, 130};
  void update() override;
};

// Bobs its rectangle up by up to `height` and back every `period` seconds of real time, so a shown marker (the
// "next" arrow) draws the eye even while the story is paused; it sits back at its place when hidden.
class Bounce : public Component {
 public:
  static void reflect(Reflect<Bounce>& r);
  float height = 8;
  float period = 0.8f;
  void on_enable() override;
  void on_disable() override;
  void update() override;

 private:
  Vec2 base_{};
  double t_ = 0;
};

// Draws its object's picture only while a text has something in it: the name plate hides for narration, whose
// speaker box is emptied, instead of showing as a blank plate.
class ShowWhileText : public Component {
 public:
  static void reflect(Reflect<ShowWhileText>& r);
  Ref<Text> text;
  void update() override;
};

class SetActiveOnAwake : public Component {
 public:
  static void reflect(Reflect<SetActiveOnAwake>& r);
  Ref<GameObject> object_to_activate;
  void awake() override;
};

class Quit : public Component {
 public:
  static void reflect(Reflect<Quit>& r);
  void Quit_Application();
};

}  // namespace cadence::story
