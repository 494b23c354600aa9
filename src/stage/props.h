// Small pieces of a stage scene: the portal that leaves the stage, backgrounds, fades, delayed appearances,
// pop-ups that return to the pool by themselves, and designer aids.
#pragma once

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/state_machine_behaviour.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"

namespace cadence::stage {

// The tutorial's exit: when the player reaches it the screen whitens and the follow-up scene loads.
class Portal : public Component {
 public:
  Ref<GameObject> white;
  int loadScene = 0;
  int needstory = 0;
  static void reflect(Reflect<Portal>& r);
  void start() override;
  void on_trigger_enter(Collider& other) override;
  Routine getwhite();
};

// The index of the stage background on show: the song's, which its song information put in the selection state;
// 0 without a selection state.
int shown_background();

// Shows the one background the song selection chose and hides the others.
class BackGround : public Component {
 public:
  std::vector<Ref<GameObject>> BGround;
  static void reflect(Reflect<BackGround>& r);
  void awake() override;
  void start() override;
};

// On an obstacle: dresses it in the design of the background on show, by giving its animator that background's
// controller (one per background index; an index past the list takes the first). Its boxes and timing stay.
// Listed before the obstacle's own component, so the obstacle's first state plays on the new controller.
class BackgroundLook : public Component {
 public:
  std::vector<Resource<AnimatorController>> controllers;
  static void reflect(Reflect<BackgroundLook>& r) {
    r.name("BackgroundLook").field("controllers", &BackgroundLook::controllers);
  }
  void start() override;
};

// Freezes a background animation while the run is halted.
class BGStop : public Component {
 public:
  Ref<Animator> anim;
  static void reflect(Reflect<BGStop>& r) { r.name("BGStop"); }
  void start() override;
  void update() override;
};

// Hides its finish object while the player is hurt.
class JumpHelper : public Component {
 public:
  Ref<GameObject> Finish;
  static void reflect(Reflect<JumpHelper>& r);
  void update() override;
  Routine disablefinish();
};

// Shows an object a set number of real seconds after the stage starts.
class BringWan : public Component {
 public:
  Ref<GameObject> wan;
  float latetime = 0;
  static void reflect(Reflect<BringWan>& r);
  void start() override;
  Routine StartWanwan();
};

// Fades a canvas group in when shown and out on request, after its waits.
class FadeInOut : public Component {
 public:
  Ref<CanvasGroup> canvasGroup;
  Tween fadeTween;
  float FadeInTime = 0.5f, FadeOutTime = 0.5f, CoolTime = 0, CoolTimeTwo = 0;
  static void reflect(Reflect<FadeInOut>& r);
  void start() override;
  void on_enable() override;

  void Fade(float endValue, float duration, std::function<void()> onEnd);
  void FadeIn(float duration);
  void FadeOut(float duration);
  void FadeInButton();
  void FadeOutButton();
  Routine StartFadeIn();
  Routine StartFadeOut();
};

// On pooled pop-ups: returns its object to the pool `delay` seconds after it was shown.
class DestroyObject : public Component {
 public:
  float delay = 1;
  float _time = 0;
  static void reflect(Reflect<DestroyObject>& r);
  void on_enable() override { _time = 0; }
  void update() override;
};

// On an animation state: destroys the animated object once the state has played through.
class EndToDestroy : public StateMachineBehaviour {
 public:
  void on_state_enter(Animator& animator, const AnimatorStateInfo& state, int layer) override;
};
// An animation-state behaviour that does nothing; scenes still name it.
class endtodisable : public StateMachineBehaviour {};

// Makes its buttons non-interactable when it starts.
class ButtonDisable : public Component {
 public:
  std::vector<Ref<Button>> Button1;
  static void reflect(Reflect<ButtonDisable>& r) { r.name("ButtonDisable").field("Button1", &ButtonDisable::Button1); }
  void start() override;
};

// A designer's note about a stage.
class Memo : public Component {
 public:
  std::string Memonote, TotalScore, BPM;
  static void reflect(Reflect<Memo>& r);
};

// Constants the scenes share: expression states and the player's tag.
struct Def {
  static constexpr int STATE_NOMAL = 0;
  static constexpr int STATE_HAPPY = 1;
  static constexpr int STATE_ANGRY = 2;
  static constexpr const char* TAG_PLAYER = "Player";
};

}  // namespace cadence::stage
