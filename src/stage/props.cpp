/*
 * Holds small, mostly independent scene components, each driven by its own start, update or
 * trigger. Backgrounds and obstacle designs take their index from shown_background, so that they
 * agree. The components that react to the run read flags from the shared Judgement state and do
 * nothing without it. Timed pieces run as routines that wait and then act, while pooled pop-ups
 * count their own time and hand themselves back to the object pool.
 */
#include "stage/props.h"

#include "player/user_data.h"
#include "player/chara_mgr.h"
#include "options/option_mgr.h"
#include "stage/pool/object_pooling.h"
#include "stage/state/judgement.h"

namespace cadence::stage {

using player::CharaMgr;
using player::UserDataManager;

void Portal::reflect(Reflect<Portal>& r) {
  r.name("Portal")
      .field("white", &Portal::white)
      .field("loadScene", &Portal::loadScene)
      .field("needstory", &Portal::needstory)
      .routine("getwhite", &Portal::getwhite);
}

void Portal::start() {
  if (GameObject* w = white.get()) w->set_active(false);
  // The follow-up story of the tutorial depends on the character the player runs with: there are three, and
  // the characters take them in turn (the fourth the first's, the seventh too).
  int character = static_cast<int>(UserDataManager::Instance().User().CurrentCharacter);
  // Character 4 gives 101 + 1 = 102 and character 5 gives 103. A number outside the range leaves
  // the chosen story as it was.
  if (character >= 0 && character < player::kCharacterCount)
    if (CharaMgr* m = CharaMgr::instance.get()) m->ChooseStory = 101 + character % 3;
}

void Portal::on_trigger_enter(Collider& other) {
  if (!other.game_object().compare_tag("Player")) return;
  engine().log().info("아군 건드림", game_object());
  start_routine(getwhite());
}

Routine Portal::getwhite() {
  if (GameObject* w = white.get()) w->set_active(true);
  co_await wait_seconds(1);
  // Running tweens are ended before the load, so none goes on working on objects of the scene
  // being left.
  engine().tweens().kill_all();
  engine().scenes().load(loadScene);
}

void BackGround::reflect(Reflect<BackGround>& r) { r.name("BackGround").field("BGround", &BackGround::BGround); }

// Hiding happens in awake and showing in start, so the chosen background is not hidden again by
// this loop.
void BackGround::awake() {
  for (auto& b : BGround)
    if (GameObject* o = b.get()) o->set_active(false);
}

int shown_background() {
  // The options' background mode 1 shows every song on the first background.
  if (options::OptionMgr* o = options::OptionMgr::instance.get(); o && o->Background == 1) return 0;
  if (CharaMgr* m = CharaMgr::instance.get()) return m->Background;
  return 0;
}

void BackGround::start() {
  size_t index = static_cast<size_t>(shown_background());
  // A negative index became a huge unsigned number in the cast, so this one comparison catches
  // both ends of the range. The empty list needs its own test below, as index 0 would be outside
  // it too.
  if (index >= BGround.size()) index = 0;
  if (!BGround.empty())
    if (GameObject* o = BGround[index].get()) o->set_active(true);
}

void BackgroundLook::start() {
  if (controllers.empty()) return;
  size_t index = static_cast<size_t>(shown_background());
  if (index >= controllers.size()) index = 0;
  Animator* animator = game_object().get_component<Animator>();
  // With an empty list or an empty entry the obstacle keeps the controller it already has.
  if (animator && controllers[index]) animator->set_controller(controllers[index]);
}

void BGStop::start() { anim = game_object().get_component<Animator>(); }

void BGStop::update() {
  Judgement* j = Judgement::instance.get();
  // Set on each update, so the animation resumes by itself when bgstop clears. Without a Judgement
  // state it is left as it is.
  if (Animator* a = anim.get(); a && j) a->set_enabled(!j->bgstop);
}

void JumpHelper::reflect(Reflect<JumpHelper>& r) {
  r.name("JumpHelper").field("Finish", &JumpHelper::Finish).routine("disablefinish", &JumpHelper::disablefinish);
}

void JumpHelper::update() {
  if (Judgement* j = Judgement::instance.get(); j && j->ouch) start_routine(disablefinish());
}

Routine JumpHelper::disablefinish() {
  if (GameObject* f = Finish.get()) f->set_active(false);
  co_await wait_real_seconds(0.5);
  if (GameObject* f = Finish.get()) f->set_active(false);
}

void BringWan::reflect(Reflect<BringWan>& r) {
  r.name("BringWan")
      .field("wan", &BringWan::wan)
      .field("latetime", &BringWan::latetime)
      .routine("StartWanwan", &BringWan::StartWanwan);
}

void BringWan::start() { start_routine("StartWanwan"); }

Routine BringWan::StartWanwan() {
  co_await wait_real_seconds(latetime);
  if (GameObject* w = wan.get()) w->set_active(true);
  co_await wait_real_seconds(3);
}

void FadeInOut::reflect(Reflect<FadeInOut>& r) {
  r.name("FadeInOut")
      .field("canvasGroup", &FadeInOut::canvasGroup)
      .field("FadeInTime", &FadeInOut::FadeInTime)
      .field("FadeOutTime", &FadeInOut::FadeOutTime)
      .field("CoolTime", &FadeInOut::CoolTime)
      .field("CoolTimeTwo", &FadeInOut::CoolTimeTwo)
      .operation("FadeInButton", &FadeInOut::FadeInButton)
      .operation("FadeOutButton", &FadeInOut::FadeOutButton)
      .routine("StartFadeIn", &FadeInOut::StartFadeIn)
      .routine("StartFadeOut", &FadeInOut::StartFadeOut);
}

void FadeInOut::Fade(float endValue, float duration, std::function<void()> onEnd) {
  // The running fade is ended first, so two fades never work on the group at once. This happens
  // even when there is no group, in which case onEnd is not called.
  fadeTween.kill(false);
  CanvasGroup* group = canvasGroup.get();
  if (!group) return;
  fadeTween = engine().tweens().fade(*group, endValue, duration).on_complete(std::move(onEnd));
}

// The group takes input only once the fade has finished, so a half-visible panel cannot be
// clicked. The callback holds its own reference to the group, not this component, and tests it
// when it runs.
void FadeInOut::FadeIn(float duration) {
  Ref<CanvasGroup> group = canvasGroup;
  Fade(1, duration, [group] {
    if (CanvasGroup* g = group.get()) g->interactable = g->blocks_raycasts = true;
  });
}

// Input is switched off at the end of the fade, so the group keeps its input settings while it is
// fading.
void FadeInOut::FadeOut(float duration) {
  Ref<CanvasGroup> group = canvasGroup;
  Fade(0, duration, [group] {
    if (CanvasGroup* g = group.get()) g->interactable = g->blocks_raycasts = false;
  });
}

void FadeInOut::start() { FadeOut(0); }
void FadeInOut::on_enable() { start_routine(StartFadeIn()); }
void FadeInOut::FadeInButton() { start_routine(StartFadeIn()); }
void FadeInOut::FadeOutButton() { start_routine(StartFadeOut()); }

Routine FadeInOut::StartFadeIn() {
  // Hides the group first, so the fade starts from nothing even if the group was visible, and the
  // group stays hidden through the wait.
  FadeOut(0);
  co_await wait_seconds(CoolTimeTwo);
  FadeIn(FadeInTime);
}

// The group stays as it is during the wait, which is the same CoolTimeTwo that delays the fade in.
Routine FadeInOut::StartFadeOut() {
  co_await wait_seconds(CoolTimeTwo);
  FadeOut(FadeOutTime);
}

void DestroyObject::reflect(Reflect<DestroyObject>& r) { r.name("DestroyObject").field("delay", &DestroyObject::delay); }

void DestroyObject::update() {
  _time += engine().time().delta();
  // The object must carry the pool's PoolingType, or the pool refuses it. The limit has to be
  // passed, not just met: with delay 1 and steps of 0.5 the object goes back at 1.5. Going
  // inactive ends the counting, and on_enable starts it from zero at the next use.
  if (_time > delay) ObjectPooling::Destroy(&game_object());
}

void EndToDestroy::on_state_enter(Animator& animator, const AnimatorStateInfo& state, int) {
  // The destruction is scheduled on entry with the state's length as its delay. The object is
  // really destroyed, not returned to the pool.
  engine().destroy(&animator.game_object(), state.length);
}

void ButtonDisable::start() {
  for (auto& b : Button1)
    if (Button* button = b.get()) button->interactable = false;
}

void Memo::reflect(Reflect<Memo>& r) {
  r.name("Memo").field("Memonote", &Memo::Memonote).field("TotalScore", &Memo::TotalScore).field("BPM", &Memo::BPM);
}

}  // namespace cadence::stage
