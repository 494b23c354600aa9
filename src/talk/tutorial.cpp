/*
 * Turns presses into brief indicator flashes, hides a closing control for certain stories, and
 * loads a scene when an animation state ends. `Tutora` starts with both indicators hidden, and
 * each press starts a routine that shows one and hides it again; its contacts only write log
 * lines. `TutorialClose` checks the chosen story once, in `awake`, so the choice must be made
 * before then.
 */
#include "talk/tutorial.h"

#include "engine/animation/animator.h"
#include "player/chara_mgr.h"

namespace cadence::talk {

void Tutora::reflect(Reflect<Tutora>& r) {
  r.name("Tutora")
      .field("Cooll", &Tutora::Cooll)
      .field("Dooll", &Tutora::Dooll)
      .routine("Zttack", &Tutora::Zttack)
      .routine("Zodge", &Tutora::Zodge)
      .routine("RedOk", &Tutora::RedOk)
      .routine("BlueOk", &Tutora::BlueOk);
}

void Tutora::awake() {
  if (GameObject* c = Cooll.get()) c->set_active(false);
  if (GameObject* d = Dooll.get()) d->set_active(false);
}

void Tutora::update() {
  const Input& in = engine().input();
  // The two tests are independent, so pressing C and Z in one frame flashes both indicators. C
  // together with the secondary button still starts only one routine.
  if (in.pointer_button_down(PointerButton::Secondary) || in.key_down(Key::C)) start_routine(Zttack());
  if (in.pointer_button_down(PointerButton::Primary) || in.key_down(Key::Z)) start_routine(Zodge());
}

void Tutora::on_trigger_enter(Collider&) {
  // The indicators' own tags are looked at, not the object touched: these are only progress lines for the log.
  if (GameObject* c = Cooll.get(); c && c->compare_tag("Enemy")) start_routine(RedOk());
  if (GameObject* d = Dooll.get(); d && d->compare_tag("Enemy")) start_routine(BlueOk());
}

namespace {
// Shows `indicator` for half a second of real time; a second press meanwhile does not lengthen the first.
Routine flash(Ref<GameObject> indicator) {
  // Every press runs its own routine, and the earliest pending one turns the indicator off:
  // presses at 0 s and 0.3 s leave it dark from 0.5 s. The `Ref` is taken by value so that the
  // routine keeps its own copy across the wait.
  if (GameObject* o = indicator.get()) o->set_active(true);
  co_await wait_real_seconds(0.5);
  if (GameObject* o = indicator.get()) o->set_active(false);
}
}  // namespace

Routine Tutora::Zttack() { return flash(Cooll); }
Routine Tutora::Zodge() { return flash(Dooll); }

Routine Tutora::RedOk() {
  engine().log().info("레드, 성공적이군", game_object());
  co_await wait_real_seconds(0.5);
}

Routine Tutora::BlueOk() {
  engine().log().info("블루, 성공적이군", game_object());
  co_await wait_real_seconds(0.5);
}

Ref<TutorialHelper> TutorialHelper::instance;

void TutorialHelper::reflect(Reflect<TutorialHelper>& r) {
  r.name("TutorialHelper")
      .field("redopen", &TutorialHelper::redopen)
      .field("redclickopen", &TutorialHelper::redclickopen)
      .field("redsuccessopen", &TutorialHelper::redsuccessopen)
      .field("redfailopen", &TutorialHelper::redfailopen)
      .field("greenopen", &TutorialHelper::greenopen)
      .field("greenclickopen", &TutorialHelper::greenclickopen)
      .field("greensuccessopen", &TutorialHelper::greensuccessopen)
      .field("greenfailopen", &TutorialHelper::greenfailopen)
      .field("blueopen", &TutorialHelper::blueopen)
      .field("blueclickopen", &TutorialHelper::blueclickopen)
      .field("bluesuccessopen", &TutorialHelper::bluesuccessopen)
      .field("bluefailopen", &TutorialHelper::bluefailopen);
}

// The first holder to wake becomes `instance`. A later one destroys its whole game object, so
// other components placed on that object go with it.
void TutorialHelper::awake() {
  if (!instance) {
    instance = this;
  } else if (instance.get() != this) {
    engine().destroy(&game_object());
  }
}

void TutorialClose::reflect(Reflect<TutorialClose>& r) { r.name("TutorialClose").field("Close", &TutorialClose::Close); }

void TutorialClose::awake() {
  const player::CharaMgr* m = player::CharaMgr::instance.get();
  if (!m) return;
  const int s = m->ChooseStory;
  // Numbers such as 100 or 104 fall outside both ranges. The control is only ever hidden here, so
  // for other stories, or without a `CharaMgr`, it stays as the scene set it.
  if ((s >= 101 && s <= 103) || (s >= 201 && s <= 203))
    if (GameObject* c = Close.get()) c->set_active(false);
}

// None of the arguments are looked at: leaving any state that carries this behaviour loads
// `scene`, whichever animator or layer it belongs to.
void GotoTutorial::on_state_exit(Animator&, const AnimatorStateInfo&, int) {
  // The behaviour has no object of its own: the engine is reached through the scene-wide accessor.
  Engine& e = Engine::current();
  e.scenes().load(scene);
  e.log().info("select end");
}

}  // namespace cadence::talk
