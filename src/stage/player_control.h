// The player character of a stage: runs at the run line, attacks (C), dodges (Z) and jumps (X) on the beat, is
// hurt by obstacles that reach it, and dies at zero life or after a fall. Also the on-screen action buttons.
#pragma once

#include <vector>

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace cadence::stage {

class Attack;
class CharacterInfo;
class MainSys;
class Songinfo;

// The player character's behaviour: actions from keys and buttons, jumps, hurts and death.
class PlayerControl : public Component {
 public:
  // How the character moves; data so that stage tuning can change it.
  static constexpr float jump_force = 920;         // first jump, over one physics step
  static constexpr float double_jump_force = 700;  // second jump
  static constexpr float death_force = 600;        // the hop of the death animation
  static constexpr float pull_speed = 0.1f;        // world units per frame towards the run line
  static constexpr float fall_death_y = -12;

  Ref<CharacterInfo> life;
  Ref<MainSys> mainSys;
  Ref<Songinfo> sound;
  Ref<Attack> attacksys;
  bool NewSound = false;
  bool SoundMute = false;
  bool canJumping = true;
  bool Ground = true;
  bool DBJumping = false;
  bool Jumpkill = false;
  float JumpCoolDown = 0.1f;
  float height = 0;
  bool canAttacking = true;
  bool DBAttacking = false;
  Ref<GameObject> Coll;
  bool canDodging = true;
  bool DBDodging = false;
  bool Damaging = false;
  std::vector<Ref<GameObject>> Skin;
  bool isstop = false;
  Vec2 pos;

  static void reflect(Reflect<PlayerControl>& r);
  void awake() override;
  void start() override;
  void update() override;
  void on_trigger_enter(Collider& other) override;
  void on_collision_enter(Collision& collision) override;

  void Attacking();
  void Dodging();
  void Jumping();
  void ACool();
  void ADCool();
  void PlayJumpKill();
  Routine Killaction();
  Routine AAUTO();
  Routine DAUTO();
  Routine Hurt();

 private:
  // One of the two alternating actions: its arming flags, its judging and its animation and cue names.
  struct Action {
    bool PlayerControl::*first;
    bool PlayerControl::*second;
    void (Attack::*judge)();
    const char *ground_first, *air_first, *ground_second, *air_second;
    const char *cue, *new_cue;
  };
  void act(const Action& action);
  void play(const char* state);
  bool dead() const;
  Animator* animator();
  Routine hit_by(const char* log);
  // The hurt itself: a life, the combo, and a moment on the hurt layer.
  Routine hurt_now();

  Ref<Animator> animator_;  // the character's animator, in its children
};

// The on-screen action buttons: a click sets the stage state's pulse for the rest of that frame.
class Green : public Component {
 public:
  static void reflect(Reflect<Green>& r);
  void StartClick();
  Routine greens();
};
// The on-screen dodge button.
class Red : public Component {
 public:
  static void reflect(Reflect<Red>& r);
  void StartClick();
  Routine reds();
};
// The on-screen jump button.
class Blue : public Component {
 public:
  static void reflect(Reflect<Blue>& r);
  void StartClick();
  Routine blues();
};

// Shows one of the action buttons when the player passes it (the tutorial hands them out one by one).
class RgbOpen : public Component {
 public:
  int index = 0;
  Ref<GameObject> Red, Green, Blue;
  static void reflect(Reflect<RgbOpen>& r);
  void awake() override;
  void on_trigger_enter(Collider& other) override;
};

}  // namespace cadence::stage
