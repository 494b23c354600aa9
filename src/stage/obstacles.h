// Obstacles and the hit window: enemies to attack, traps to dodge, walls to jump. The attack system on "AttackSys"
// lists what is inside the "INDEX" volume; an action judges the first listed obstacle by its world x.
#pragma once

#include <vector>

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "stage/rules.h"

namespace cadence::stage {

// The attack system on "AttackSys": the enemies and traps inside the hit window, judged by the actions.
class Attack : public Component {
 public:
  std::vector<Ref<GameObject>> enemyNoteList;  // in order of entry
  std::vector<Ref<GameObject>> dodgeNoteList;

  static void reflect(Reflect<Attack>& r);
  // Judges the first enemy in the window, unless the run is halted or there is none.
  void CheckTiming();
  // The same for traps.
  void DheckTiming();
};

// What enemies and traps share: the hurting box, the judging and the list they sit in.
class Obstacle : public Component {
 public:
  Ref<GameObject> Collider;  // the child box that hurts the player
  Vec2 pos;                  // where it stood when judged

  static void reflect(Reflect<Obstacle>& r);
  void diedie();

  // Which list, flags and animations a kind of obstacle uses.
  struct Kind {
    std::vector<Ref<GameObject>> Attack::*list;
    StageFlag cool, good, bad;
    const char* idle;
    const char* struck;  // played when it reaches the player un-judged
    const char* dies;
  };

 protected:
  explicit Obstacle(const Kind& kind) : kind_(kind) {}
  Routine Judge();
  void begin(Ref<Attack>& system);
  void contact(cadence::Collider& other, bool entering);
  void disable_box();
  void play(const char* state);
  void unlist();
  virtual void struck() {}
  Ref<Attack> system_;

 private:
  const Kind& kind_;
};

// An enemy, to be attacked.
class enemydie : public Obstacle {
 public:
  Ref<Attack> enemy;
  enemydie();
  static void reflect(Reflect<enemydie>& r);
  void start() override { begin(enemy); }
  void on_trigger_enter(cadence::Collider& other) override { contact(other, true); }
  void on_trigger_exit(cadence::Collider& other) override { contact(other, false); }
};

// A trap, to be dodged.
class dodgedie : public Obstacle {
 public:
  Ref<Attack> dodge;
  Ref<GameObject> Bomb;  // shown when the trap goes off
  dodgedie();
  static void reflect(Reflect<dodgedie>& r);
  void start() override;
  void on_trigger_enter(cadence::Collider& other) override { contact(other, true); }
  void on_trigger_exit(cadence::Collider& other) override { contact(other, false); }

 protected:
  void struck() override;
};

// A wall, to be jumped: the jump box clears it for score, the body hits it.
class Walldie : public Component {
 public:
  Ref<GameObject> Collider;
  static void reflect(Reflect<Walldie>& r);
  void start() override;
  void on_trigger_enter(cadence::Collider& other) override;

 private:
  void disable_box();
};

// An editor placeholder swapped for the real obstacle when the level starts.
class enemyInstance : public Component {
 public:
  Resource<Template> goNote;
  Ref<GameObject> t_note;
  static void reflect(Reflect<enemyInstance>& r);
  void start() override;
};
// The same placeholder, for traps.
class DenemyInstance : public enemyInstance {
 public:
  static void reflect(Reflect<DenemyInstance>& r);
};

// A targeting reticle: green while an enemy box is inside, red for a trap.
class Aim : public Component {
 public:
  Ref<GameObject> Collider;
  static void reflect(Reflect<Aim>& r);
  void start() override;
  void on_trigger_stay(cadence::Collider& other) override;
};

// A perfect-attack volume; it only arms its collider.
class AttackPerpect : public Component {
 public:
  Ref<GameObject> Collider, Cool, JudgeLocation;
  static void reflect(Reflect<AttackPerpect>& r);
  void start() override;
};

// A perfect-dodge volume: a trap box touching it counts as a Cool dodge until the next dodge is judged.
class DodgePerpect : public Component {
 public:
  Ref<GameObject> dCollperpect;
  static void reflect(Reflect<DodgePerpect>& r);
  void start() override;
  void on_trigger_enter(cadence::Collider& other) override;
};

// Marks where a Cool dodge happened with an effect, and switches itself off when a trap box reaches it.
class Dodgelocation : public Component {
 public:
  Ref<GameObject> Collider;
  Resource<Template> dCool;
  Ref<GameObject> JudgeLocation;
  static void reflect(Reflect<Dodgelocation>& r);
  void start() override;
  void update() override;
  void on_trigger_enter(cadence::Collider& other) override;
  Routine toCool();
  Routine CoolDown();
};

// Removes itself (and disarms `Coll`) when the player touches it.
class BugHater : public Component {
 public:
  Ref<GameObject> Coll;
  static void reflect(Reflect<BugHater>& r);
  void on_trigger_enter(cadence::Collider& other) override;
};

// An empty marker.
class Dodge : public Component {
 public:
  static void reflect(Reflect<Dodge>& r) { r.name("Dodge"); }
};

// Turns the box collider on a game object on or off; nothing if it has none.
void set_box_enabled(GameObject* object, bool on);

}  // namespace cadence::stage
