// One spoken line: the speaker's name, the line printed letter by letter with a beep per visible character
// (rich-text tags opened and closed at every step), the voice clip, and the log entry once it is done. Also
// the nodes that erase the box backwards, clear it, and change the printing speed.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/engine.h"
#include "story/conversation.h"
#include "story/scene_manager.h"

namespace cadence::story {

// The numbers of a line and of its speaker's name in the game's text table.
class DialogueNumber : public Component {
 public:
  static void reflect(Reflect<DialogueNumber>& r);
  int TalkNumber = 0;
  int NameNumber = 0;
};

class DialogueNode : public Node {
 public:
  static void reflect(Reflect<DialogueNode>& r);

  Dialogue_Source actor_name_from = Dialogue_Source::Text_From_Editor;
  std::string actor;
  Dialogue_Source speaker_name_from = Dialogue_Source::Text_From_Editor;
  std::string textbox_title;
  bool fetch_localized_stat_value = false;
  Dialogue_Source dialogue_from = Dialogue_Source::Text_From_Editor;
  std::string localized_key;
  std::string text;
  Resource<AudioClip> talking_beeps;
  bool darken_all_other_characters = true;
  bool bring_speaker_to_front = true;
  bool clear_text_after = false;
  bool log_text = true;
  std::string log_category = "Default";
  bool done_printing = false;
  bool no_voice_playing = false;
  bool done_voice_clip = false;

  void start() override;
  void update() override;
  void Run_Node() override;
  void Button_Pressed() override;
  void Stop_Node() override;
  void Finish_Node() override;

  void GetLocalizedText(bool force_change);
  static std::string Insert_Stats_into_Text(const std::string& in_text);
  Routine Animate_Text(std::string strComplete);

  bool running() const { return running_; }
  const std::string& actual_actor() const { return actual_actor_; }
  // Counts the node's runs, so a pending automatic advance can tell a re-run of the same line.
  uint64_t run_serial() const { return run_serial_; }

 private:
  void show(const std::string& shown);
  std::string actual_actor_;
  Ref<AudioSource> voice_clip_;
  Ref<DialogueNumber> dialoguenumber_;
  bool running_ = false;
  std::vector<std::string> formatting_tag_stack_;
  RoutineId printing_;
  uint64_t run_serial_ = 0;
};

// Erases the dialogue box backwards, a character per step, then finishes.
class AnimatedUndoDialogueNode : public Node {
 public:
  static void reflect(Reflect<AnimatedUndoDialogueNode>& r);
  Resource<AudioClip> beeps;
  void Run_Node() override;
  void Finish_Node() override;

 private:
  Routine erase();
};

// Empties the dialogue and speaker boxes.
class ClearTextNode : public Node {
 public:
  static void reflect(Reflect<ClearTextNode>& r) { r.name("ClearTextNode").base<Node>(); }
  void Run_Node() override;
};

// Changes the printing speed for the rest of the scene (the stored setting stays).
class SetTextScrollSpeedNode : public Node {
 public:
  static void reflect(Reflect<SetTextScrollSpeedNode>& r);
  float new_text_scroll_speed = 0.02f;
  void Run_Node() override;
  void Finish_Node() override;
};

}  // namespace cadence::story
