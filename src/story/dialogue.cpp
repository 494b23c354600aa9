/*
 * Prints a spoken line into the shared dialogue box and carries it from run to finish. Running a
 * line resolves its text, quotes stats into it and starts a routine that shows it piece by piece,
 * while the voice clip plays alongside and is polled every update. A first press completes the
 * line and a second finishes the node, which logs it and hands over to the conversation. The
 * smaller nodes erase the box, clear it or change the printing speed, which the printing and
 * erasing routines read at each step.
 */
#include "story/dialogue.h"

#include "engine/ui/rich_text.h"
#include "formats/utf8.h"
#include "options/localizing_manager.h"
#include "story/staging_seam.h"
#include "story/stats.h"
#include "story/ui_manager.h"

namespace cadence::story {

namespace {

UIManager* ui() { return UIManager::ui_manager.get(); }

// Looked up on each use and null when there is no UI manager or panel, so callers test the result
// before touching the text.
Text* dialogue_box() {
  UIManager* u = ui();
  return u ? u->text_panel.get() : nullptr;
}

Text* speaker_box() {
  UIManager* u = ui();
  return u ? u->speaker_panel.get() : nullptr;
}

void refresh_layout() { Canvas::force_update_canvases(); }

void beep(const Resource<AudioClip>& clip) {
  if (auto& play = StagingSeam::get().play_talking_beep) play(clip);
}

// Full volume when no volume hook is installed.
float voice_volume() {
  auto& v = StagingSeam::get().voice_volume;
  return v ? v() : 1.0f;
}

}  // namespace

void DialogueNumber::reflect(Reflect<DialogueNumber>& r) {
  r.name("DialogueNumber").field("TalkNumber", &DialogueNumber::TalkNumber).field("NameNumber", &DialogueNumber::NameNumber);
}

void DialogueNode::reflect(Reflect<DialogueNode>& r) {
  r.name("DialogueNode")
      .base<Node>()
      .field("actor_name_from", &DialogueNode::actor_name_from)
      .field("actor", &DialogueNode::actor)
      .field("speaker_name_from", &DialogueNode::speaker_name_from)
      .field("textbox_title", &DialogueNode::textbox_title)
      .field("fetch_localized_stat_value", &DialogueNode::fetch_localized_stat_value)
      .field("dialogue_from", &DialogueNode::dialogue_from)
      .field("localized_key", &DialogueNode::localized_key)
      .field("text", &DialogueNode::text)
      .field("talking_beeps", &DialogueNode::talking_beeps)
      .field("darken_all_other_characters", &DialogueNode::darken_all_other_characters)
      .field("bring_speaker_to_front", &DialogueNode::bring_speaker_to_front)
      .field("clear_text_after", &DialogueNode::clear_text_after)
      .field("log_text", &DialogueNode::log_text)
      .field("log_category", &DialogueNode::log_category);
}

void DialogueNode::start() {
  dialoguenumber_ = game_object().get_component<DialogueNumber>();
  voice_clip_ = game_object().get_component<AudioSource>();
}

void DialogueNode::Run_Node() {
  // Repeats the lookups of start() for a node that is run before its start() was called.
  if (!dialoguenumber_) dialoguenumber_ = game_object().get_component<DialogueNumber>();
  if (!voice_clip_) voice_clip_ = game_object().get_component<AudioSource>();
  ++run_serial_;
  actual_actor_ = VNSceneManager::GetStringFromSource(actor, actor_name_from, false);
  if (VNSceneManager* m = VNSceneManager::scene_manager.get()) m->Show_UI(true);
  running_ = true;
  // A line run again (stepping back, a loop) prints from the start: flags left over from its last run would
  // let the first press, or autoplay, finish it before it is shown.
  done_printing = false;
  no_voice_playing = false;
  done_voice_clip = false;
  formatting_tag_stack_.clear();
  if (Text* box = dialogue_box()) box->text.clear();
  // Must come before the routine starts, since it fills in text. Passing false keeps it from
  // completing the line, although running_ is already true.
  GetLocalizedText(false);
  // The routine takes its own copy of the string, so a language change that rewrites text does not
  // alter what is being printed.
  printing_ = start_routine(Animate_Text(text));
  if (!actual_actor_.empty())
    if (auto& light = StagingSeam::get().light_speaker)
      light(actual_actor_, darken_all_other_characters, bring_speaker_to_front);
  if (voice_clip_ && voice_clip_->clip()) {
    voice_clip_->volume = voice_volume();
    voice_clip_->play();
  } else {
    // With no clip the voice counts as done from the outset, and update() has nothing to wait for.
    no_voice_playing = true;
    done_voice_clip = true;
  }
}

// Sets the speaker's name and the line. The line comes from the localized key if that source is
// chosen, else from the table by TalkNumber if the object has a DialogueNumber, else it stays as
// written in the node. With a DialogueNumber the title only decides whether a name is shown:
// NameNumber 12 looks up "12".
void DialogueNode::GetLocalizedText(bool force_change) {
  if (!textbox_title.empty())
    if (Text* s = speaker_box())
      s->text = dialoguenumber_ ? options::LocalizingManager::Instance().GetValue(std::to_string(dialoguenumber_->NameNumber))
                                : textbox_title;
  if (dialogue_from == Dialogue_Source::Localized_Text_From_CSV) {
    if (localized_key.empty()) {
      engine().log().error("Localized key is null. Please enter a key", game_object());
      return;
    }
    VNSceneManager* m = VNSceneManager::scene_manager.get();
    text = m ? m->Get_Localized_Dialogue_Entry(localized_key) : std::string();
    if (text.empty())
      engine().log().error(
          "Retrieved localized dialogue is null or empty. Please ensure you have entered a row with the key matching: " +
              localized_key,
          game_object());
  } else if (dialoguenumber_) {
    text = options::LocalizingManager::Instance().GetValue(std::to_string(dialoguenumber_->TalkNumber));
  }
  // Lines of the game's table quote stats too: the story scripts write them there.
  text = Insert_Stats_into_Text(text);
  // Only a forced call on a running line touches the box; otherwise the routine started by
  // Run_Node shows the text.
  if (!force_change || !running_) return;
  // The language changed under a line on screen: a printing line completes in the new language, a printed
  // one switches to it.
  if (!done_printing)
    Button_Pressed();
  else
    show(text);
}

// Cuts the text at every bracket and swaps each tagged piece for its stat. "Hi [s:name]!" gives
// the pieces "Hi ", "s:name" and "!"; the second looks up the string stat "name" and replaces
// "[s:name]". Pieces without a b:, f: or s: prefix stay as they are.
std::string DialogueNode::Insert_Stats_into_Text(const std::string& in_text) {
  std::string out = in_text;
  std::vector<std::string> pieces;
  size_t start = 0;
  // Runs one past the last character so that the piece after the final bracket is collected too.
  for (size_t i = 0; i <= in_text.size(); ++i) {
    if (i == in_text.size() || in_text[i] == '[' || in_text[i] == ']') {
      pieces.push_back(in_text.substr(start, i - start));
      start = i + 1;
    }
  }
  auto replace_all = [&out](const std::string& from, const std::string& to) {
    // Searching resumes after the inserted value, so a value that contains its own tag cannot loop
    // forever. All copies of a tag go in one call; a repeated piece then finds nothing left.
    for (size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size()))
      out.replace(at, from.size(), to);
  };
  auto strip = [](std::string piece, const std::string& prefix) {
    for (size_t at = piece.find(prefix); at != std::string::npos; at = piece.find(prefix)) piece.erase(at, prefix.size());
    return piece;
  };
  for (const std::string& piece : pieces) {
    if (piece.rfind("b:", 0) == 0)
      replace_all("[" + piece + "]", bool_text(StatsManager::Get_Boolean_Stat(strip(piece, "b:"))));
    else if (piece.rfind("f:", 0) == 0)
      replace_all("[" + piece + "]", number_text(StatsManager::Get_Numbered_Stat(strip(piece, "f:"))));
    else if (piece.rfind("s:", 0) == 0)
      replace_all("[" + piece + "]", StatsManager::Get_String_Stat(strip(piece, "s:")));
  }
  return out;
}

void DialogueNode::show(const std::string& shown) {
  if (Text* box = dialogue_box()) box->text = shown;
}

Routine DialogueNode::Animate_Text(std::string strComplete) {
  std::string shown;
  // The time the next piece falls due, advanced by a fixed amount rather than measured from the
  // last wake-up. Starting at 10.0 with speed 0.02, the first wait is until 10.02. If it wakes at
  // 10.05, the second character (due 10.04) passes without a wait and the third waits until 10.06.
  double due = engine().time().time();
  std::vector<std::string> words;
  for (size_t start = 0;;) {
    size_t space = strComplete.find(' ', start);
    words.push_back(strComplete.substr(start, space == std::string::npos ? std::string::npos : space - start));
    if (space == std::string::npos) break;
    start = space + 1;
  }
  for (const std::string& word : words) {
    // A space is added along with the word that follows it, so it costs no time and no beep. Two
    // spaces in a row give an empty word, which keeps the second space.
    if (!shown.empty()) shown += ' ';
    for (size_t pos = 0; pos < word.size();) {
      UIManager* u = ui();
      // With the UI hidden the line counts as printed, so the next press finishes the node instead
      // of completing the text. Printing itself goes on.
      if (!u || !u->entire_UI_panel || !u->entire_UI_panel->active_in_hierarchy()) done_printing = true;
      if (auto tag = rich_text::tag_at(word, pos)) {
        if (!tag->closing) {
          shown.append(word, pos, tag->length);
          // Remembers the closer this tag will need, both for the partial lines and for the text's
          // own closing tag.
          formatting_tag_stack_.emplace_back(rich_text::closing_tag(tag->kind));
        } else if (!formatting_tag_stack_.empty()) {
          // The innermost open tag closes, whatever the text wrote: the partial line stays well-formed.
          shown += formatting_tag_stack_.back();
          formatting_tag_stack_.pop_back();
        }  // a closing tag with nothing open closes nothing and shows nothing
        pos += tag->length;
      } else {
        // Steps by whole characters, as a multi-byte one must not be shown in part.
        size_t n = rich_text::char_length(word, pos);
        shown.append(word, pos, n);
        pos += n;
        beep(talking_beeps);
      }
      std::string with_closers = shown;
      // Closers go on in reverse order of opening: with b and then i open, i is closed first. They
      // are added to a copy, so the next character still lands inside the open tags.
      for (auto it = formatting_tag_stack_.rbegin(); it != formatting_tag_stack_.rend(); ++it) with_closers += *it;
      show(with_closers);
      // A speed of zero never waits, so the rest of the line prints in one go. The speed is read
      // for every piece, so a change takes effect in the middle of a line. A tag takes a step of
      // time like a character, but without a beep.
      if (VNSceneManager::text_scroll_speed != 0) {
        // Keep to the speed whatever the frame rate: characters that fall due within one frame all print in it,
        // instead of one per frame at most (which would print 0.02 s characters at 60 frames a second in 0.033 s).
        due += VNSceneManager::text_scroll_speed;
        double now = engine().time().time();
        if (now < due) co_await wait_seconds(due - now);
      }
    }
  }
  done_printing = true;
}

void DialogueNode::Button_Pressed() {
  if (done_printing) {
    Finish_Node();
    return;
  }
  done_printing = true;
  // Stopped before the full text is shown, or the routine would write its shorter partial line
  // over it at the next step.
  stop_routine(printing_);
  show(text);
  refresh_layout();
}

// Ends the line without logging it or advancing. The printing flags are left as they are, because
// Run_Node sets them afresh.
void DialogueNode::Stop_Node() {
  Node::Stop_Node();
  if (voice_clip_) voice_clip_->stop();
  running_ = false;
}

void DialogueNode::Finish_Node() {
  if (voice_clip_) voice_clip_->stop();
  formatting_tag_stack_.clear();
  stop_all_routines();
  if (log_text)
    if (VNSceneManager* m = VNSceneManager::scene_manager.get()) {
      // The name is read from the speaker box, so the log entry has to be made before the boxes
      // are cleared below.
      Text* s = speaker_box();
      m->Add_To_Log(s ? s->text : std::string(), text, log_category);
    }
  if (clear_text_after) {
    if (Text* s = speaker_box()) s->text.clear();
    if (Text* box = dialogue_box()) box->text.clear();
  }
  done_printing = false;
  done_voice_clip = false;
  running_ = false;
  // Last, because on a button press this may run the next node before it returns. Clearing the
  // boxes or flags after it could wipe what that node has just set.
  Node::Finish_Node();
}

void DialogueNode::update() {
  if (!running_ || done_voice_clip || !voice_clip_) return;
  voice_clip_->volume = voice_volume();
  // A paused clip is silent but not over, so it does not count as done.
  if (!voice_clip_->is_playing() && !voice_clip_->is_paused()) done_voice_clip = true;
}

void AnimatedUndoDialogueNode::reflect(Reflect<AnimatedUndoDialogueNode>& r) {
  r.name("AnimatedUndoDialogueNode").base<Node>().field("beeps", &AnimatedUndoDialogueNode::beeps);
}

void AnimatedUndoDialogueNode::Run_Node() { start_routine(erase()); }

// Fetches the box again at each step, since it may go away during a wait. A missing or empty box
// ends the routine, and the node finishes.
Routine AnimatedUndoDialogueNode::erase() {
  while (true) {
    Text* box = dialogue_box();
    if (!box || box->text.empty()) break;
    // Whole characters: cutting a byte off a multi-byte character would leave a broken one on screen.
    box->text.erase(formats::utf8::last_start(box->text));
    if (beeps) beep(beeps);
    co_await wait_seconds(VNSceneManager::text_scroll_speed);
  }
  Finish_Node();
}

void AnimatedUndoDialogueNode::Finish_Node() {
  stop_all_routines();
  Node::Finish_Node();
}

void ClearTextNode::Run_Node() {
  if (Text* box = dialogue_box()) box->text.clear();
  if (Text* s = speaker_box()) s->text.clear();
  Node::Finish_Node();
}

void SetTextScrollSpeedNode::reflect(Reflect<SetTextScrollSpeedNode>& r) {
  r.name("SetTextScrollSpeedNode").base<Node>().field("new_text_scroll_speed", &SetTextScrollSpeedNode::new_text_scroll_speed);
}

void SetTextScrollSpeedNode::Run_Node() {
  // The speed is shared, not held per line: it applies to the lines and erasures that follow,
  // until something sets it again.
  VNSceneManager::text_scroll_speed = new_text_scroll_speed;
  Finish_Node();
}

void SetTextScrollSpeedNode::Finish_Node() {
  stop_all_routines();
  Node::Finish_Node();
}

}  // namespace cadence::story
