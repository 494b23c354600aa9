/*
 * Connects the running conversation with autoplay, pausing, the player's clicks and keys, and
 * small display effects. The components that follow a line ask current_node() for it every frame,
 * which gives null unless a conversation is active. The node classes do their work in Run_Node and
 * finish within the same call, so the story moves on without a press. Pausing works through the
 * engine's time scale: waits and scaled motion stop with it, while Bounce runs on unscaled time.
 * The scene and interface managers are looked up at each use and tested for null, because loading
 * a save replaces them.
 */
#include "story/helpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/audio_system.h"
#include "engine/ui/rect_transform.h"
#include "story/dialogue.h"
#include "story/scene_manager.h"
#include "story/staging_seam.h"
#include "story/ui_manager.h"

namespace cadence::story {

namespace {
// Can be null: SaveFile::load clears the pointer before it brings in the new scene.
VNSceneManager* manager() { return VNSceneManager::scene_manager.get(); }
UIManager* ui() { return UIManager::ui_manager.get(); }
// Gives null both when there is no conversation and when it is no longer active, so callers need
// only one test.
Node* current_node() {
  ConversationManager* c = VNSceneManager::current_conversation.get();
  return c && c->active ? c->Get_Current_Node() : nullptr;
}
}  // namespace

// --- Autoplay -------------------------------------------------------------------------------------------------

void Autoplay::reflect(Reflect<Autoplay>& r) {
  r.name("Autoplay")
      .field("auto_playing", &Autoplay::auto_playing)
      .field("auto_play_delay", &Autoplay::auto_play_delay)
      .field("muted_extra_delay", &Autoplay::muted_extra_delay)
      .field("use_player_prefs", &Autoplay::use_player_prefs)
      .operation("ToggleAutoPlay", &Autoplay::ToggleAutoPlay)
      .operation("SaveAutoPlayStatus", &Autoplay::SaveAutoPlayStatus)
      .operation("SwapSprites", &Autoplay::SwapSprites)
      .routine("Delay_Button_Press", &Autoplay::Delay_Button_Press);
}

// The sprite must be taken before the toggle, because ToggleAutoPlay calls SwapSprites, which
// compares the image with normal_sprite_ to decide which one to show.
void Autoplay::start() {
  if (UIManager* u = ui(); u && u->autoplay_image) normal_sprite_ = u->autoplay_image->sprite;
  if (use_player_prefs && engine().settings().get_int("AutoPlay", 0) != 0) ToggleAutoPlay();
}

void Autoplay::ToggleAutoPlay() {
  auto_playing = !auto_playing;
  engine().log().info(std::string("Auto play set: ") + (auto_playing ? "True" : "False"));
  // Saving is tied to use_player_prefs, so without it the choice lasts only as long as this
  // component.
  if (use_player_prefs) SaveAutoPlayStatus();
  SwapSprites();
}

void Autoplay::SaveAutoPlayStatus() {
  engine().settings().set_int("AutoPlay", auto_playing ? 1 : 0);
  engine().settings().save();
}

// The image itself tells which sprite comes next, not auto_playing, so each call flips the picture
// and two calls cancel out.
void Autoplay::SwapSprites() {
  UIManager* u = ui();
  if (!u || !u->autoplay_image) return;
  Image& img = *u->autoplay_image;
  img.sprite = img.sprite == normal_sprite_ ? u->autoplay_on_image : normal_sprite_;
}

// Schedules at most one press at a time: button_to_be_pressed_ stays set from here until
// Delay_Button_Press has waited. With sound on, both the printing and the voice clip must be done.
// With the volume at 0 the clip is ignored and the extra delay is added instead, so the defaults
// give 1.5 + 0.5 = 2 seconds.
void Autoplay::update() {
  if (!auto_playing) return;
  auto* line = dynamic_cast<DialogueNode*>(current_node());
  if (!line) return;
  isAudioMuted_ = AudioListener::volume() == 0;
  cur_auto_play_delay_ = isAudioMuted_ ? auto_play_delay + muted_extra_delay : auto_play_delay;
  if (line->done_printing && (isAudioMuted_ || line->done_voice_clip) && !button_to_be_pressed_) {
    cur_dialogue_ = line;
    // The serial tells two showings of the same node apart, which the node reference alone could
    // not do.
    cur_serial_ = line->run_serial();
    button_to_be_pressed_ = true;
    start_routine(Delay_Button_Press());
  }
}

Routine Autoplay::Delay_Button_Press() {
  co_await wait_seconds(cur_auto_play_delay_);
  // Cleared before the checks, so that update can schedule the next line even when this press is
  // dropped.
  button_to_be_pressed_ = false;
  auto* line = dynamic_cast<DialogueNode*>(current_node());
  // Meant for one showing of one line: a press that moved on (or a re-run of the same line) drops it.
  if (line && line == cur_dialogue_.get() && line->run_serial() == cur_serial_ && line->done_printing)
    if (ConversationManager* c = VNSceneManager::current_conversation.get()) c->Button_Pressed();
}

void SetAutoplayNode::reflect(Reflect<SetAutoplayNode>& r) {
  r.name("SetAutoplayNode").base<Node>().field("set_autoplay_to", &SetAutoplayNode::set_autoplay_to);
}

// Writes the flag directly instead of going through ToggleAutoPlay, so the stored setting is not
// touched. The node finishes even when no Autoplay is found; otherwise the conversation would stay
// on it.
void SetAutoplayNode::Run_Node() {
  Autoplay* a = manager() ? manager()->game_object().get_component<Autoplay>() : nullptr;
  if (a)
    a->auto_playing = set_autoplay_to;
  else
    engine().log().error("Could not find Auutoplay script. Make sure it is attached to the VNSceneManager object.",
                         game_object());
  Node::Finish_Node();
}

// --- Pause ----------------------------------------------------------------------------------------------------

Ref<Pause> Pause::pause;

void Pause::reflect(Reflect<Pause>& r) {
  r.name("Pause")
      .field("pause_menu", &Pause::pause_menu)
      .field("options_menu", &Pause::options_menu)
      .field("toggle_pause_key", &Pause::toggle_pause_key)
      .field("pause_all_audio_when_paused", &Pause::pause_all_audio_when_paused)
      .field("pause_voices_when_paused", &Pause::pause_voices_when_paused)
      .field("pause_music_when_paused", &Pause::pause_music_when_paused)
      .operation("Toggle_Pause", &Pause::Toggle_Pause)
      .operation("PauseGame", &Pause::PauseGame)
      .operation("ResumeGame", &Pause::ResumeGame)
      .operation("Toggle_Options", &Pause::Toggle_Options)
      .operation("SaveButtonClicked", &Pause::SaveButtonClicked);
}

// A scene without a pause component counts as not paused.
bool Pause::story_paused() {
  Pause* p = pause.get();
  return p && p->paused;
}

// Returns a reference so that the save code can assign the writer through it. The static inside
// the function is built on first use, so it can be filled in at any point of startup.
std::function<void()>& Pause::save_writer() {
  static std::function<void()> writer;
  return writer;
}

// The last component to wake becomes the one story_paused() asks. The listener's pause is shared
// by the whole program, so it is lifted here in case an earlier scene left it on.
void Pause::awake() {
  pause = this;
  AudioListener::set_pause(false);
}

void Pause::start() { AudioListener::set_pause(false); }

void Pause::Toggle_Pause() {
  if (paused)
    ResumeGame();
  else
    PauseGame();
}

// A time scale of 0 also holds a pending autoplay press, whose wait goes on after ResumeGame. The
// voice and music hooks are optional and are skipped while unset.
void Pause::PauseGame() {
  if (pause_menu) pause_menu->set_active(true);
  engine().time().set_time_scale(0);
  paused = true;
  auto& seam = StagingSeam::get();
  if (pause_all_audio_when_paused) AudioListener::set_pause(true);
  if (pause_voices_when_paused && seam.pause_voice) seam.pause_voice(true);
  if (pause_music_when_paused && seam.pause_music) seam.pause_music(true);
}

// Does not look at paused first, since SaveFile::load calls it on whichever menu is current. The
// time scale goes to 1, not back to a remembered value, so any other speed set before the pause is
// lost.
void Pause::ResumeGame() {
  if (pause_menu) pause_menu->set_active(false);
  engine().time().set_time_scale(1);
  paused = false;
  auto& seam = StagingSeam::get();
  if (pause_all_audio_when_paused) AudioListener::set_pause(false);
  if (pause_voices_when_paused && seam.pause_voice) seam.pause_voice(false);
  if (pause_music_when_paused && seam.pause_music) seam.pause_music(false);
}

void Pause::Toggle_Options() {
  if (options_menu) options_menu->set_active(!options_menu->active_self());
}

void Pause::SaveButtonClicked() {
  engine().log().info("Saving...");
  // The writer is empty until the save code sets it; a click before that only logs the error.
  if (auto& write = save_writer())
    write();
  else
    engine().log().error("No story save writer in this build: nothing was saved", game_object());
}

// --- starting conversations -----------------------------------------------------------------------------------

void ClickToStartConversation::reflect(Reflect<ClickToStartConversation>& r) {
  r.name("ClickToStartConversation")
      .field("conversation_to_start", &ClickToStartConversation::conversation_to_start)
      .routine("Delay_Starting_Conversation", &ClickToStartConversation::Delay_Starting_Conversation);
}

void ClickToStartConversation::on_pointer_click(const PointerEvent&) {
  if (conversation_to_start && conversation_to_start->game_object().active_in_hierarchy())
    start_routine(Delay_Starting_Conversation());
  else
    engine().log().info("No conversation set to start!");
}

Routine ClickToStartConversation::Delay_Starting_Conversation() {
  // The short wait lets the click be handled to its end before the conversation starts. The
  // reference is tested again afterwards because the conversation may have gone in the meantime.
  co_await wait_seconds(0.01);
  if (conversation_to_start) conversation_to_start->Start_Conversation();
}

void PressAnyKeyToStartConversation::reflect(Reflect<PressAnyKeyToStartConversation>& r) {
  r.name("PressAnyKeyToStartConversation")
      .field("conversation_to_start", &PressAnyKeyToStartConversation::conversation_to_start);
}

void PressAnyKeyToStartConversation::update() {
  if (done_ || !engine().input().any_key_down()) return;
  // Set before the start, because the destroyed component may last until the end of the frame and
  // must not start the conversation twice. Only this component is destroyed, not its object.
  done_ = true;
  if (conversation_to_start) conversation_to_start->Start_Conversation();
  engine().destroy(this);
}

// --- focus, tabs ----------------------------------------------------------------------------------------------

void SelectThisObjectIfNull::on_enable() { start_routine(select_next_frame()); }

// Waits a frame after enabling, then clears the selection first, so that selecting this object
// counts as a change even if it was selected already.
Routine SelectThisObjectIfNull::select_next_frame() {
  co_await next_frame();
  if (EventSystem* es = EventSystem::current()) {
    es->set_selected(nullptr);
    es->set_selected(&game_object());
  }
}

void SelectThisObjectIfNull::update() {
  EventSystem* es = EventSystem::current();
  if (!es) return;
  GameObject* selected = es->current_selected();
  // A selected object that has been hidden counts as no selection, or keyboard focus would stay on
  // something the player cannot see.
  if (!selected || !selected->active_in_hierarchy()) es->set_selected(&game_object());
}

void TopbarClicked::reflect(Reflect<TopbarClicked>& r) {
  r.name("TopbarClicked")
      .operation("ItemsButtonClicked", &TopbarClicked::ItemsButtonClicked)
      .operation("LogButtonClicked", &TopbarClicked::LogButtonClicked);
}

// The item and log menus exclude each other: opening one closes the other, while closing one
// leaves the other as it is.
void TopbarClicked::ItemsButtonClicked() {
  UIManager* u = ui();
  if (!u || !u->item_menu) return;
  if (!u->item_menu->active_self()) {
    u->item_menu->set_active(true);
    if (u->log_menu) u->log_menu->set_active(false);
  } else {
    u->item_menu->set_active(false);
  }
}

void TopbarClicked::LogButtonClicked() {
  UIManager* u = ui();
  if (!u || !u->log_menu) return;
  if (u->log_menu->active_self()) {
    u->log_menu->set_active(false);
    return;
  }
  u->log_menu->set_active(true);
  if (u->item_menu) u->item_menu->set_active(false);
  // Twice: the log's height depends on its text, and the scroll view's content on the log.
  Canvas::force_update_canvases();
  Canvas::force_update_canvases();
}

// --- instant nodes --------------------------------------------------------------------------------------------

void HideShowUINode::reflect(Reflect<HideShowUINode>& r) {
  r.name("HideShowUINode").base<Node>().field("Make_UI_Visible", &HideShowUINode::Make_UI_Visible);
}

void HideShowUINode::Run_Node() {
  if (VNSceneManager* m = manager()) m->Show_UI(Make_UI_Visible);
  Finish_Node();
}

// Stops this node's own routines before the base class finishes it, so that none of them runs on
// after the story has left the node.
void HideShowUINode::Finish_Node() {
  stop_all_routines();
  Node::Finish_Node();
}

void PerformActionsNode::reflect(Reflect<PerformActionsNode>& r) {
  r.name("PerformActionsNode").base<Node>().field("Actions", &PerformActionsNode::Actions);
}

// The actions are invoked before the node finishes, so what they do directly is in place before
// the story moves on.
void PerformActionsNode::Run_Node() {
  Actions.invoke();
  Finish_Node();
}

void PerformActionsNode::Finish_Node() {
  stop_all_routines();
  Node::Finish_Node();
}

void SetActiveGameobjectNode::reflect(Reflect<SetActiveGameobjectNode>& r) {
  r.name("SetActiveGameobjectNode")
      .base<Node>()
      .field("object_to_modify", &SetActiveGameobjectNode::object_to_modify)
      .field("set_active", &SetActiveGameobjectNode::set_active);
}

void SetActiveGameobjectNode::Run_Node() {
  if (object_to_modify)
    object_to_modify->set_active(set_active);
  else
    engine().log().error("object_to_modify not set for SetActiveGameobjectNode", game_object());
  // Reached with or without an object, so a missing reference costs an error message but does not
  // hold up the conversation.
  Finish_Node();
}

void SetActiveGameobjectNode::Finish_Node() {
  stop_all_routines();
  Node::Finish_Node();
}

// --- display helpers ------------------------------------------------------------------------------------------

void EnableIfKeyPressed::update() {
  if (engine().input().any_key_down())
    if (VNSceneManager* m = manager()) m->Show_UI(true);
}

void DisplayIfDialogueIsDonePrinting::reflect(Reflect<DisplayIfDialogueIsDonePrinting>& r) {
  r.name("DisplayIfDialogueIsDonePrinting").field("object_to_activate", &DisplayIfDialogueIsDonePrinting::object_to_activate);
}

void DisplayIfDialogueIsDonePrinting::start() {
  if (!object_to_activate) engine().log().error("Please set object_to_activate", game_object());
}

void DisplayIfDialogueIsDonePrinting::update() {
  if (!object_to_activate) return;
  Node* n = current_node();
  // Matches DialogueNode exactly, so classes derived from it do not show the object, whereas the
  // cast in Autoplay accepts them too. The exact match is also what makes the static_cast valid.
  bool on = n && typeid(*n) == typeid(DialogueNode) && static_cast<DialogueNode*>(n)->done_printing;
  // Switches only on a change, so the object is not activated again every frame.
  if (object_to_activate->active_self() != on) object_to_activate->set_active(on);
}

void StopFastForwardingWhenDisabled::on_disable() {
  // The manager may already be gone when this is disabled as part of a scene being unloaded.
  if (VNSceneManager* m = manager()) m->fast_forwarding = false;
}

void ConstantlyRotate::reflect(Reflect<ConstantlyRotate>& r) {
  r.name("ConstantlyRotate").field("rotation_speed", &ConstantlyRotate::rotation_speed);
}

// Scaling by the frame time keeps the speed independent of the frame rate: at 130 a second, a
// frame of 0.02 s turns it by 2.6. This is scaled time, so the rotation stands still while the
// story is paused.
void ConstantlyRotate::update() {
  float dt = engine().time().delta();
  Transform& t = transform();
  t.set_local_rotation(t.local_rotation() * Quat::euler(rotation_speed * dt));
}

void Bounce::reflect(Reflect<Bounce>& r) {
  r.name("Bounce").field("height", &Bounce::height).field("period", &Bounce::period);
}

// The resting place is read afresh on each enable. That relies on on_disable putting the rectangle
// back, or a marker hidden in mid-hop would climb a little higher each time it was shown.
void Bounce::on_enable() {
  base_ = ensure_rect_transform(game_object()).anchored_position;
  t_ = 0;
}

void Bounce::on_disable() { ensure_rect_transform(game_object()).anchored_position = base_; }

void Bounce::update() {
  // A period of zero would make the fmod and the division below meaningless, so the rectangle is
  // left where it is.
  if (period <= 0) return;
  // Wrapping keeps t_ below one period, which is half a sine wave and so one hop. With height 8
  // and period 0.8, the lift is about 5.7 at 0.2 s, 8 at 0.4 s, and back to 0 at 0.8 s.
  t_ = std::fmod(t_ + engine().time().unscaled_delta(), static_cast<double>(period));
  // A ball's hop: quick off the floor, slow at the top, and a bounce rather than a sway.
  const float lift = height * static_cast<float>(std::abs(std::sin(std::numbers::pi * t_ / period)));
  ensure_rect_transform(game_object()).anchored_position = {base_.x, base_.y + lift};
}

void ShowWhileText::reflect(Reflect<ShowWhileText>& r) { r.name("ShowWhileText").field("text", &ShowWhileText::text); }

// Switches the Image and not the whole object, because this component sits on the same object and
// has to keep updating to bring the picture back. A missing text counts as an empty one.
void ShowWhileText::update() {
  auto* picture = game_object().get_component<Image>();
  if (!picture) return;
  const bool on = text && !text->text.empty();
  if (picture->enabled() != on) picture->set_enabled(on);
}

void SetActiveOnAwake::reflect(Reflect<SetActiveOnAwake>& r) {
  r.name("SetActiveOnAwake").field("object_to_activate", &SetActiveOnAwake::object_to_activate);
}

// Works once and then removes its own object, so the target must not be that object or lie below
// it.
void SetActiveOnAwake::awake() {
  if (object_to_activate) object_to_activate->set_active(true);
  engine().destroy(&game_object());
}

void Quit::reflect(Reflect<Quit>& r) { r.name("Quit").operation("Quit_Application", &Quit::Quit_Application); }

void Quit::Quit_Application() { engine().app().quit(); }

}  // namespace cadence::story
