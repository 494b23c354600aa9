// The tutorial stage's own pieces: the attack and dodge indicators that flash on each press, the holder of the
// lesson flags, the closing control the first-run stories hide, and the animation-state hook that opens the
// tutorial.
#pragma once

#include "engine/animation/state_machine_behaviour.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"

namespace cadence::talk {

// Flashes the attack indicator on C or the secondary pointer button, the dodge indicator on Z or the primary
// button (a touch), for half a second of real time each.
class Tutora : public Component {
 public:
  Ref<GameObject> Cooll;  // attack indicator
  Ref<GameObject> Dooll;  // dodge indicator
  static void reflect(Reflect<Tutora>& r);
  void awake() override;
  void update() override;
  void on_trigger_enter(Collider& other) override;
  Routine Zttack();
  Routine Zodge();
  Routine RedOk();
  Routine BlueOk();
};

// The tutorial's lesson flags (red: dodge, green: attack, blue: jump), one holder per scene. Scene data and
// animations use them; no code reads them.
class TutorialHelper : public Component {
 public:
  static Ref<TutorialHelper> instance;
  bool redopen = false, redclickopen = false, redsuccessopen = false, redfailopen = false;
  bool greenopen = false, greenclickopen = false, greensuccessopen = false, greenfailopen = false;
  bool blueopen = false, blueclickopen = false, bluesuccessopen = false, bluefailopen = false;
  static void reflect(Reflect<TutorialHelper>& r);
  void awake() override;
};

// Hides a closing control while one of the first-run stories (follow-ups 101–103, openings 201–203) is chosen.
class TutorialClose : public Component {
 public:
  Ref<GameObject> Close;
  static void reflect(Reflect<TutorialClose>& r);
  void awake() override;
};

// On an animation state: when the state is left, loads the tutorial stage.
class GotoTutorial : public StateMachineBehaviour {
 public:
  int scene = 12;  // the tutorial stage's build index; the controller data gives this build's index
  static void reflect(BehaviourReflect<GotoTutorial>& r) { r.name("GotoTutorial").field("scene", &GotoTutorial::scene); }
  void on_state_exit(Animator& animator, const AnimatorStateInfo& state, int layer) override;
};

}  // namespace cadence::talk
