/*
 * Turns a designer's taps into a written level while the level plays itself. Each frame, update
 * pulls the character to its run line, and for each press drops a marker under the level scroller
 * and plays the matching action. The marker's x in the scroller's frame goes to the chart, which
 * stores it as a beat and writes the whole level description again. Obstacles the character
 * touches go through the same attack and dodge toggles, with a verdict and a cue but no marker.
 * Scene objects are looked up once in awake and tested at each use.
 */
#include "stage/player_mapper.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "formats/atomic_file.h"
#include "stage/character_info.h"
#include "stage/level_player.h"
#include "stage/main_sys.h"
#include "stage/obstacles.h"
#include "stage/player_control.h"
#include "stage/song.h"
#include "stage/state/judgement.h"

namespace cadence::stage {

void PlayerMapper::reflect(Reflect<PlayerMapper>& r) {
  r.name("PlayerMapper")
      .order(0)
      .field("Coll", &PlayerMapper::Coll)
      .field("Coll2", &PlayerMapper::Coll2)
      .field("Doll", &PlayerMapper::Doll)
      .field("Doll2", &PlayerMapper::Doll2)
      .operation("ACool", &PlayerMapper::ACool)
      .operation("ADCool", &PlayerMapper::ADCool)
      .routine("Killaction", &PlayerMapper::Killaction)
      .routine("Hurt", &PlayerMapper::Hurt);
}

// Looks the animator up on first need and keeps the reference, searching again if it is empty. The
// result may be null, so callers test it.
Animator* PlayerMapper::animator() {
  if (!animator_) animator_ = game_object().get_component_in_children<Animator>();
  return animator_.get();
}

void PlayerMapper::play(const char* state) {
  if (Animator* a = animator()) a->play(state);
}

// Without a CharacterInfo the character counts as alive, so the actions still work.
bool PlayerMapper::dead() const {
  const CharacterInfo* c = life.get();
  return c && c->Dead;
}

void PlayerMapper::awake() {
  if (GameObject* o = engine().find("CharacterInfo")) life = o->get_component<CharacterInfo>();
  if (GameObject* o = engine().find("GameSystem")) mainSys = o->get_component<MainSys>();
  if (GameObject* o = engine().find("SongPlayer")) sound = o->get_component<Songinfo>();
  if (GameObject* o = engine().find("AttackSys")) attacksys = o->get_component<Attack>();
  if (GameObject* o = engine().find("LevelMaker")) levelmaker = o->get_component<Levelplayer>();
  chart_ = engine().find_object_of_type<MapChart>();
}

void PlayerMapper::start() {
  DBJumping = Jumpkill = NewSound = SoundMute = false;
  canAttacking = canDodging = canJumping = Ground = true;
  JumpCoolDown = 0.1f;
}

void PlayerMapper::update() {
  Judgement* state = Judgement::instance.get();
  if (!state) return;
  Judgement& j = *state;
  // 1. The stage pause freezes the animation, but the presses still count: a designer may chart while paused.
  if (Animator* a = animator()) a->speed = j.anistop ? 0.f : 1.f;

  // 2. Pull towards the run line, as the ordinary character does.
  if (!Jumpkill) {
    // Without a MainSys the target is the character's own x, so the pull moves nothing.
    float run_line = mainSys ? static_cast<float>(mainSys->StartPosition) : transform().position().x;
    Vec3 p = transform().position();
    if (nearly_equal(p, Vec3{run_line, 0, 0})) return;
    // Only x is pulled; y and z are passed through as they are, so a jump is not dragged down.
    // From 0.25 away the steps are 0.1, 0.1 and 0.05.
    transform().set_position(move_towards(p, {run_line, p.y, p.z}, PlayerControl::pull_speed));
  }

  // 3.–5. Each press drops its marker first; the actions toggle with no cooldown and no judging.
  Input& in = engine().input();
  if (in.key_down(Key::C) || j.Attack) {
    t_note = drop(Coll, 'E');
    attack_toggle();
  }
  if (in.key_down(Key::Z) || j.Dodge) {
    v_note = drop(Doll, 'T');
    dodge_toggle();
  }
  // The marker is dropped before jump() is asked, so a third press in the air is still charted
  // although no jump follows. The cue plays only for a jump that happened.
  if (in.key_down(Key::X) || j.Jump) {
    x_note = drop(Coll2, 'W');
    if (!jump()) return;
    if (Songinfo* s = sound.get()) s->start_routine("JumpPlay");
  }

  // 6. Ground and the finale photo.
  if (Ground) canJumping = true;
  if (j.CameraShot) play("cheese");

  // 7. Death at zero life (nothing here takes it), or after a fall.
  CharacterInfo* c = life.get();
  if (!c) return;
  // Dead is set at once, so this branch runs a single time. Clearing the action flags and setting
  // Jumpkill ends the pull towards the run line, and dead() holds back later toggles and jumps.
  if (c->Life <= 0 && !c->Dead) {
    engine().log().info("YOUDIED", game_object());
    c->Dead = true;
    play("die");
    if (auto* body = game_object().get_component<Rigidbody>()) body->add_force({0, PlayerControl::death_force, 0});
    start_routine(Killaction());
    canJumping = canAttacking = DBJumping = canDodging = false;
    Jumpkill = true;
  } else if (transform().position().y <= PlayerControl::fall_death_y && !c->Dead) {
    // A fall only marks the character dead: no animation, hop or routine follows.
    c->Dead = true;
    engine().log().info("falldown", game_object());
  }
}

GameObject* PlayerMapper::drop(const Resource<Template>& marker, char kind) {
  if (!marker) return nullptr;
  GameObject* made = engine().instantiate(*marker);
  if (!made) return nullptr;
  if (Levelplayer* level = levelmaker.get()) {
    // Parent first, then read the local x: before this the marker has no place in the scroller's
    // frame. With an unscaled scroller at x -18, a marker at world x 0 reads 18, which is beat 2
    // when the chart's line is 0. Without a level scroller the marker is made but not charted.
    made->set_parent(&level->game_object(), true);
    if (MapChart* chart = chart_.get()) chart->note(kind, made->transform().local_position().x);
  }
  return made;
}

// Two flags make the alternation: the first call plays attack1 and arms DBAttacking, the second
// plays attack2 and arms canAttacking again. canJumping stands for being on the ground and picks
// the ground or air animation. If both flags are set, the first attack wins.
void PlayerMapper::attack_toggle() {
  const bool ground = canJumping;
  if (canAttacking && !dead()) {
    canAttacking = false;
    DBAttacking = true;
    play(ground ? "attack1" : "Aattack1");
  } else if (DBAttacking && !dead()) {
    canAttacking = true;
    DBAttacking = false;
    play(ground ? "attack2" : "Aattack2");
  }
}

// Works like attack_toggle on its own pair of flags, so an attack in between does not change which
// dodge comes next.
void PlayerMapper::dodge_toggle() {
  const bool ground = canJumping;
  if (canDodging && !dead()) {
    canDodging = false;
    DBDodging = true;
    play(ground ? "dodge1" : "Ddodge1");
  } else if (DBDodging && !dead()) {
    canDodging = true;
    DBDodging = false;
    play(ground ? "dodge2" : "Ddodge2");
  }
}

// Allows two jumps for each landing: the first arms DBJumping, the second spends it. The flags and
// animations change even without a rigidbody; only the push is left out.
bool PlayerMapper::jump() {
  auto* body = game_object().get_component<Rigidbody>();
  if (canJumping && !dead()) {
    canJumping = false;
    // Ground has to fall together with canJumping, because update turns canJumping back on later
    // in the same frame while Ground is true.
    Ground = false;
    DBJumping = true;
    if (body) {
      // Clearing the velocity first gives each jump the same rise whether the character was
      // climbing or falling.
      body->velocity = {};
      body->add_force({0, PlayerControl::jump_force, 0});
    }
    play("jump");
    return true;
  }
  if (DBJumping && !dead()) {
    DBJumping = false;
    if (body) {
      body->velocity = {};
      body->add_force({0, PlayerControl::double_jump_force, 0});
    }
    play("djump");
    return true;
  }
  return false;
}

// Arms the first attack and the first dodge again whatever half the alternation had reached.
void PlayerMapper::ACool() { canAttacking = canDodging = true; }

void PlayerMapper::on_collision_enter(Collision& collision) {
  if (!collision.game_object().compare_tag("Ground")) return;
  Ground = true;
  // An unused second jump ends with the landing; update then allows a new first jump because
  // Ground is set.
  DBJumping = false;
  if (!Damaging) play("idle");
}

void PlayerMapper::on_trigger_enter(Collider& other) {
  const GameObject& o = other.game_object();
  if (o.compare_tag("SoundB")) NewSound = true;
  if (o.compare_tag("SoundA")) NewSound = false;
  if (o.compare_tag("MuteOff")) SoundMute = false;
  if (o.compare_tag("MuteOn")) SoundMute = true;
  // The routine does not set Dead; update does that once y is at -12 or below.
  if (o.compare_tag("Jumpkill")) start_routine(Killaction());
  // Walls cost nothing here; enemies and traps are met as they touch, with their verdicts and cues.
  if (o.compare_tag("Enemy")) {
    engine().log().info("HitbyEnemy", game_object());
    if (Attack* a = attacksys.get()) a->CheckTiming();
    // NewSound, switched by the SoundA and SoundB triggers, picks which set of cues the enemies
    // and traps play.
    if (Songinfo* s = sound.get()) s->start_routine(NewSound ? "NewAttackPlay" : "AttackPlay");
    attack_toggle();
  }
  if (o.compare_tag("Dodge")) {
    engine().log().info("YOUTRAPED", game_object());
    if (Attack* a = attacksys.get()) a->DheckTiming();
    if (Songinfo* s = sound.get()) s->start_routine(NewSound ? "NewDodgePlay" : "DodgePlay");
    dodge_toggle();
  }
  if (o.compare_tag("GameController")) {
    Vec3 p = transform().position();
    pos = {p.x, p.y};
    // The shared height lies 2.5 above the character: y 1 gives 3.5.
    if (Judgement* j = Judgement::instance.get()) j->Hight = p.y + 2.5f;
    engine().log().info(fmt::format("{:.7g}", p.y), game_object());
  }
}

// Reached from death in update and from a Jumpkill trigger, so it sets Jumpkill itself. With the
// box disabled, that box no longer holds the character on the ground.
Routine PlayerMapper::Killaction() {
  Jumpkill = true;
  if (auto* box = game_object().get_component<BoxCollider>()) box->set_enabled(false);
  play("die");
  // The wait also makes this function a coroutine, which its Routine return type needs.
  co_await end_of_frame();
}

Routine PlayerMapper::Hurt() {
  // Kept for scenes that name it; a mapping run is never hurt, so nothing starts it.
  co_await end_of_frame();
}

// --- The chart

void MapChart::reflect(Reflect<MapChart>& r) {
  r.name("MapChart")
      .field("levelName", &MapChart::levelName)
      .field("title", &MapChart::title)
      .field("author", &MapChart::author)
      .field("bpm", &MapChart::bpm)
      .field("speed", &MapChart::speed)
      .field("background", &MapChart::background)
      .field("slotsPerBeat", &MapChart::slotsPerBeat)
      .field("line", &MapChart::line)
      .field("musicSlot", &MapChart::musicSlot);
}

std::filesystem::path MapChart::file() const {
  return engine().config().data_dir / "charts" / (levelName + ".level");
}

void MapChart::note(char kind, float local_x) {
  notes.push_back({kind, (local_x - line) / 9.0});
  std::string error;
  if (!write_file_atomic(file(), text(), &error)) engine().log().error(error, game_object());
}

std::string MapChart::text() const {
  // At least one slot a beat, since the row layout below takes remainders by this number and zero
  // would be undefined.
  const int per_beat = std::max(1, slotsPerBeat);
  // One entry a slot: a press that lands on a taken slot (or before the start) is left out of the chart.
  std::map<int, char> slots;
  // The music marker goes in first, so it keeps its slot against any note. A negative musicSlot
  // becomes 0.
  slots[std::max(0, musicSlot)] = 'M';
  int last = std::max(0, musicSlot);
  for (const Note& n : notes) {
    // Presses snap to the nearest slot: at 2 slots a beat, beat 1.3 gives 2.6 and lands on slot 3.
    // Slightly early presses survive if slot 0 is free: beat -0.2 gives -0.4 and rounds to 0,
    // while -0.25 gives -0.5 and rounds to -1.
    const int slot = static_cast<int>(std::lround(n.beat * per_beat));
    if (slot < 0 || slots.count(slot)) continue;
    slots[slot] = n.kind;
    last = std::max(last, slot);
  }
  // This lies past every taken slot, so it overwrites nothing. With 2 slots a beat and a last note
  // on slot 5 the end is slot 9; with no notes and music at 0 it is slot 4.
  slots[last + 2 * per_beat] = 'X';  // the song ends two beats after the last note
  auto quoted = [](std::string s) {
    // Quotes inside the text are removed, so the only ones written are the enclosing pair.
    std::erase(s, '"');
    return "\"" + s + "\"";
  };
  std::string out = fmt::format(
      "# Charted by playing along in the mapping scene.\nname {}\ntitle {}\nauthor {}\nbpm {}\nspeed {}\n"
      "background {}\nslots-per-beat {}\nslots\n",
      levelName, quoted(title), quoted(author), bpm, speed, background, per_beat);
  const int end = slots.rbegin()->first;
  std::string row;
  for (int s = 0; s <= end; ++s) {
    auto it = slots.find(s);
    row += it == slots.end() ? '.' : it->second;
    // A row holds eight beats, with a space between beats. At 2 slots a beat, music on 0, an
    // attack on 2 and a dodge on 5 give "M. E. .T .. .X". The row end is tested first, so no row
    // ends in a space.
    if ((s + 1) % (8 * per_beat) == 0 || s == end) {
      out += row + "\n";
      row.clear();
    } else if ((s + 1) % per_beat == 0) {
      row += ' ';
    }
  }
  return out;
}

}  // namespace cadence::stage
