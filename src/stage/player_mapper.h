// The character of a mapping run: it plays the level by itself (every obstacle is met as its box touches the
// character, and nothing hurts), while each C, Z or X press drops a marker into the scrolling level, so that a
// designer tapping along with the song sees where the notes fall. The chart keeps those presses as a level
// description that `cadence levels build` turns into a stage.
#pragma once

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace cadence::stage {

class Attack;
class CharacterInfo;
class Levelplayer;
class MainSys;
class MapChart;
class Songinfo;

// The mapping character's behaviour: markers on every press, actions that toggle with no cooldown, no harm.
class PlayerMapper : public Component {
 public:
  Ref<CharacterInfo> life;
  Ref<MainSys> mainSys;
  Ref<Songinfo> sound;
  Ref<Attack> attacksys;
  Ref<Levelplayer> levelmaker;
  bool NewSound = false;
  bool SoundMute = false;
  bool canJumping = true;
  bool Ground = true;
  bool DBJumping = false;
  bool Jumpkill = false;
  float JumpCoolDown = 0.1f;
  bool canAttacking = true;
  bool DBAttacking = false;
  Resource<Template> Coll;   // the attack marker
  Resource<Template> Coll2;  // the jump marker
  Ref<GameObject> t_note, v_note, x_note;  // the last attack, dodge and jump markers made
  bool canDodging = true;
  bool DBDodging = false;
  Resource<Template> Doll;  // the dodge marker
  Resource<Template> Doll2;
  bool Damaging = false;
  Vec2 pos;

  static void reflect(Reflect<PlayerMapper>& r);
  void awake() override;
  void start() override;
  void update() override;
  void on_trigger_enter(Collider& other) override;
  void on_collision_enter(Collision& collision) override;

  void ACool();
  void ADCool() {}
  Routine Killaction();
  Routine Hurt();

 private:
  // Makes a marker under the level scroller where its template places it, and notes it in the chart.
  GameObject* drop(const Resource<Template>& marker, char kind);
  void attack_toggle();
  void dodge_toggle();
  // False when neither jump was available.
  bool jump();
  void play(const char* state);
  bool dead() const;
  Animator* animator();

  Ref<Animator> animator_;
  Ref<MapChart> chart_;
};

// The chart of a mapping run: the beat of every marker the character dropped (its x under the level scroller,
// from the on-time line, ÷ 9), kept as a level description in the data folder's "charts" folder and rewritten
// after every press. A designer moves the file into content/levels/ and runs `cadence levels build`.
class MapChart : public Component {
 public:
  std::string levelName = "Mapped";  // the level's name: the file is charts/<levelName>.level
  std::string title = "Mapped";
  std::string author = "Cadence";
  float bpm = 120;
  float speed = 1;
  int background = 1;
  int slotsPerBeat = 2;
  float line = 0;     // the scroller-local x of beat 0: where a marker dropped at the first moment lands
  int musicSlot = 0;  // where the song starts (the level's music marker)

  // One note per dropped marker: its kind ('E' attack, 'T' dodge, 'W' jump) and beat.
  struct Note {
    char kind;
    double beat;
  };
  std::vector<Note> notes;

  static void reflect(Reflect<MapChart>& r);
  // Notes a marker at scroller-local x `local_x` and writes the chart again.
  void note(char kind, float local_x);
  // The chart as a level description.
  std::string text() const;
  // Where the chart is written.
  std::filesystem::path file() const;
};

}  // namespace cadence::stage
