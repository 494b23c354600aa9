/*
 * Runs the player character: each frame it pulls the character to the run line, turns keys,
 * on-screen buttons and auto-hit charges into attacks, dodges and jumps, and checks for death.
 * Attacks and dodges share act, which enforces the cooldown and then asks the Attack system to
 * judge. Trigger contacts start routines that count misses and take life. Judgement is the shared
 * state: the button components pulse its flags and update reads them on the character's side.
 * awake finds the other systems by object name, and a system that is not found is skipped where it
 * is used.
 */
#include "stage/player_control.h"

#include <fmt/format.h>

#include "engine/audio/audio_system.h"
#include "player/user_data.h"
#include "stage/character_info.h"
#include "stage/main_sys.h"
#include "stage/obstacles.h"
#include "stage/song.h"
#include "stage/state/judgement.h"

namespace cadence::stage {

using player::UserDataManager;
using player::Skin;

// act invokes ACool and ADCool by name, so the names registered here and the strings there must
// change together.
void PlayerControl::reflect(Reflect<PlayerControl>& r) {
  r.name("PlayerControl")
      .order(0)
      .field("Coll", &PlayerControl::Coll)
      .field("Skin", &PlayerControl::Skin)
      .operation("Attacking", &PlayerControl::Attacking)
      .operation("Dodging", &PlayerControl::Dodging)
      .operation("Jumping", &PlayerControl::Jumping)
      .operation("ACool", &PlayerControl::ACool)
      .operation("ADCool", &PlayerControl::ADCool)
      .operation("PlayJumpKill", &PlayerControl::PlayJumpKill)
      .routine("Killaction", &PlayerControl::Killaction)
      .routine("AAUTO", &PlayerControl::AAUTO)
      .routine("DAUTO", &PlayerControl::DAUTO)
      .routine("Hurt", &PlayerControl::Hurt);
}

// May return null; the search is repeated on the next call until an animator is found.
Animator* PlayerControl::animator() {
  // Found once: the frame step plays states and sets the speed every frame.
  if (!animator_) animator_ = game_object().get_component_in_children<Animator>();
  return animator_.get();
}

void PlayerControl::play(const char* state) {
  if (Animator* a = animator()) a->play(state);
}

// Without a CharacterInfo the character counts as alive.
bool PlayerControl::dead() const {
  CharacterInfo* c = life.get();
  return c && c->Dead;
}

void PlayerControl::awake() {
  if (GameObject* o = engine().find("CharacterInfo")) life = o->get_component<CharacterInfo>();
  if (GameObject* o = engine().find("GameSystem")) mainSys = o->get_component<MainSys>();
  if (GameObject* o = engine().find("SongPlayer")) sound = o->get_component<Songinfo>();
  if (GameObject* o = engine().find("AttackSys")) attacksys = o->get_component<Attack>();
  // The cast turns a negative skin number into a huge one, so the single size test below rejects
  // both ends of the range.
  auto skin = static_cast<size_t>(UserDataManager::Instance().User().CurrentSkin);
  if (skin < Skin.size())
    if (GameObject* s = Skin[skin].get()) s->set_active(true);
}

// Only the first attack and dodge and the ground jump start armed; the second actions are armed by
// use.
void PlayerControl::start() {
  DBJumping = Jumpkill = DBAttacking = DBDodging = NewSound = SoundMute = false;
  canAttacking = canDodging = canJumping = Ground = true;
  JumpCoolDown = 0.1f;
}

void PlayerControl::update() {
  Judgement* state = Judgement::instance.get();
  if (!state) return;  // no stage scene loaded
  Judgement& j = *state;
  // 1. The stage pause freezes the character.
  isstop = j.anistop;
  if (Animator* a = animator()) a->speed = isstop ? 0.f : 1.f;

  // 2. Pull towards the run line; standing exactly on its origin ends the step here.
  if (!Jumpkill) {
    // With no MainSys the line is the character's own x, so there is no pull.
    float line = mainSys ? static_cast<float>(mainSys->StartPosition) : transform().position().x;
    Vec3 p = transform().position();
    if (nearly_equal(p, Vec3{line, 0, 0})) return;
    // Only x is pulled; height and depth keep their current values.
    transform().set_position(move_towards(p, {line, p.y, p.z}, pull_speed));
  }

  // 3. Actions from the keys and the on-screen buttons.
  Input& in = engine().input();
  if (!isstop) {
    if (in.key_down(Key::C) || j.Attack) Attacking();
    if (in.key_down(Key::Z) || j.Dodge) Dodging();
    if (in.key_down(Key::X) || j.Jump) Jumping();
  }
  // 4. Automatic actions owed by spent auto-hit charges, paused or not.
  if (j.autoattack) {
    Attacking();
    // Cleared even when act refused the action during its cooldown, so a charge is never queued
    // for a later frame.
    j.autoattack = false;
  }
  if (j.autododge) {
    Dodging();
    j.autododge = false;
  }
  // Jumping clears Ground, so the ground jump stays spent until a "Ground" collision sets it
  // again.
  if (Ground) canJumping = true;
  if (j.CameraShot) play("cheese");

  // 7. Death at zero life, or after a fall.
  CharacterInfo* c = life.get();
  if (!c) return;
  if (c->Life <= 0 && !c->Dead) {  // two hurts in one frame can take life below zero
    engine().log().info("YOUDIED", game_object());
    // Set at once so that this branch runs a single time while life stays at or below zero.
    c->Dead = true;
    play("die");
    if (auto* body = game_object().get_component<Rigidbody>()) body->add_force({0, death_force, 0});
    start_routine(Killaction());
    // A cooldown already pending can still re-arm some of these later; the dead() tests in act and
    // Jumping are what keep a dead character from acting.
    canJumping = canAttacking = DBAttacking = DBJumping = canDodging = DBDodging = false;
    Jumpkill = true;
  } else if (transform().position().y <= fall_death_y && !c->Dead) {
    // A fall only marks the death: no animation, upward push or Killaction.
    c->Dead = true;
    engine().log().info("falldown", game_object());
  }
}

// Attacks and dodges alternate between a first and a second action; the first of either kind arms both seconds,
// the second of either kind re-arms both firsts, each after the character's cooldown.
void PlayerControl::act(const Action& a) {
  // canJumping doubles as the on-ground test: a jump clears it and landing restores it.
  const bool ground = canJumping;
  const float delay = life ? life->ACool : 0;
  const char* state;
  // The first action needs its own flag, the second the flag armed by ADCool. With a cooldown of
  // 0.2 seconds, attack presses at 0.0, 0.1 and 0.3 give the first attack, nothing, and the second
  // attack. A refused press returns before judging, animation and sound.
  if (this->*a.first && !dead()) {
    this->*a.first = false;
    invoke("ADCool", delay);
    state = ground ? a.ground_first : a.air_first;
  } else if (this->*a.second && !dead()) {
    this->*a.second = false;
    invoke("ACool", delay);
    state = ground ? a.ground_second : a.air_second;
  } else {
    return;
  }
  // Judging does not decide the rest: the animation and the cue play even when the window is
  // empty.
  if (Attack* judge = attacksys.get()) (judge->*a.judge)();
  play(state);
  // The cue is the name of a routine on Songinfo; the "SoundA" and "SoundB" triggers choose which
  // set is used.
  if (Songinfo* s = sound.get()) s->start_routine(NewSound ? a.new_cue : a.cue);
}

void PlayerControl::Attacking() {
  // Attack and dodge differ only in this table, built once: the two arming flags, the judging
  // method, the states and the cues.
  static const Action attack{&PlayerControl::canAttacking, &PlayerControl::DBAttacking, &Attack::CheckTiming,
                             "attack1", "Aattack1", "attack2", "Aattack2", "AttackPlay", "NewAttackPlay"};
  act(attack);
}

void PlayerControl::Dodging() {
  static const Action dodge{&PlayerControl::canDodging, &PlayerControl::DBDodging, &Attack::DheckTiming,
                            "dodge1", "Ddodge1", "dodge2", "Ddodge2", "DodgePlay", "NewDodgePlay"};
  act(dodge);
}

// One press jumps and arms the double jump, a second press in the air spends it, and a third does
// nothing until landing. Without a Rigidbody the flags, animation and sound still run.
void PlayerControl::Jumping() {
  auto* body = game_object().get_component<Rigidbody>();
  if (canJumping && !dead()) {
    canJumping = false;
    Ground = false;
    DBJumping = true;
    if (body) {
      body->velocity = {};
      body->add_force({0, jump_force, 0});
    }
    play("jump");
  } else if (DBJumping && !dead()) {
    DBJumping = false;
    if (body) {
      // Speed is zeroed before the push so the double jump gains the same whether the body was
      // rising or falling.
      body->velocity = {};
      body->add_force({0, double_jump_force, 0});
    }
    play("djump");
  } else {
    return;
  }
  if (Songinfo* s = sound.get()) s->start_routine(NewSound ? "NewJumpPlay" : "JumpPlay");
}

// Each of these arms both kinds, so an attack may be followed by the second dodge, or a dodge by
// the second attack.
void PlayerControl::ACool() { canAttacking = canDodging = true; }
void PlayerControl::ADCool() { DBAttacking = DBDodging = true; }

void PlayerControl::PlayJumpKill() {
  if (Jumpkill) canJumping = DBJumping = canAttacking = DBAttacking = canDodging = DBDodging = false;
}

void PlayerControl::on_collision_enter(Collision& collision) {
  if (!collision.game_object().compare_tag("Ground")) return;
  Ground = true;
  // A double jump not used in the air is lost on landing.
  DBJumping = false;
  if (!Damaging) play("idle");
}

void PlayerControl::on_trigger_enter(Collider& other) {
  const GameObject& o = other.game_object();
  if (o.compare_tag("SoundB")) NewSound = true;
  if (o.compare_tag("SoundA")) NewSound = false;
  if (o.compare_tag("MuteOff")) SoundMute = false;
  if (o.compare_tag("MuteOn")) SoundMute = true;
  if (o.compare_tag("Jumpkill")) start_routine(Killaction());
  if (o.compare_tag("Wall")) {
    engine().log().info("HitTheWall", game_object());
    play("ouch");
    engine().audio().board().play_cue("Hit");  // the character runs into it: a blow
    if (Judgement* j = Judgement::instance.get()) j->misscount += 1;
    // Unlike an enemy or a trap, a wall hurts even when auto-hit charges remain.
    start_routine(Hurt());
  }
  if (o.compare_tag("Enemy")) start_routine(AAUTO());
  if (o.compare_tag("Dodge")) start_routine(DAUTO());
  if (o.compare_tag("GameController")) {
    Vec3 p = transform().position();
    pos = {p.x, p.y};
    // With the character at y 1.2 the stored height is 3.7; the log line shows the plain 1.2.
    height = p.y + 2.5f;
    if (Judgement* j = Judgement::instance.get()) j->Hight = height;
    engine().log().info(fmt::format("{:.7g}", p.y), game_object());
  }
}

// Started at zero life and by a "Jumpkill" trigger. Dead is not set here: after the trigger,
// update marks it once the character has dropped to fall_death_y. Jumpkill also stops the pull to
// the run line.
Routine PlayerControl::Killaction() {
  Jumpkill = true;
  if (auto* box = game_object().get_component<BoxCollider>()) box->set_enabled(false);
  play("die");
  co_await end_of_frame();
}

// Decides at the end of the contact frame whether the hit counts. With no CharacterInfo it still
// counts as a miss, but no life is taken.
Routine PlayerControl::hit_by(const char* log) {
  co_await end_of_frame();
  CharacterInfo* c = life.get();
  if (c && c->AutoHitting > 0) co_return;  // a spent charge made the character act by itself instead
  engine().log().info(log, game_object());
  play("ouch");
  engine().audio().board().play_cue("Miss");  // an obstacle got through unjudged
  // Already at the end of the contact frame, as a wall's hurt is: the hurt applies now, not a frame later.
  start_routine(hurt_now());
  if (Judgement* j = Judgement::instance.get()) j->misscount += 1;
}

Routine PlayerControl::AAUTO() { return hit_by("HitbyEnemy"); }
Routine PlayerControl::DAUTO() { return hit_by("YOUTRAPED"); }

// The wait puts a wall's hurt at the same point of the frame as an obstacle's.
Routine PlayerControl::Hurt() {
  co_await end_of_frame();
  start_routine(hurt_now());
}

Routine PlayerControl::hurt_now() {
  // Not clamped: two hurts with one life left give -1, which is why update tests for zero or less.
  if (CharacterInfo* c = life.get()) c->Life -= 1;
  // Held as a reference because the Judgement may be gone when the wait below ends.
  Ref<Judgement> state = Judgement::instance.ref();
  if (Judgement* j = state.get()) {
    j->nowcombo = 0;
    j->ouch = true;
  }
  Damaging = true;
  game_object().layer = 6;
  co_await wait_real_seconds(0.1);
  game_object().layer = 31;
  if (Judgement* j = state.get()) j->ouch = false;
}

// --- On-screen action buttons

void Green::reflect(Reflect<Green>& r) {
  r.name("Green").operation("StartClick", &Green::StartClick).routine("greens", &Green::greens);
}
void Green::StartClick() { start_routine("greens"); }
// The three buttons differ only in the flag they pulse; update treats Attack, Dodge and Jump like
// the C, Z and X keys.
Routine Green::greens() { return pulse(&Judgement::Attack); }

void Red::reflect(Reflect<Red>& r) { r.name("Red").operation("StartClick", &Red::StartClick).routine("reds", &Red::reds); }
void Red::StartClick() { start_routine("reds"); }
Routine Red::reds() { return pulse(&Judgement::Dodge); }

void Blue::reflect(Reflect<Blue>& r) {
  r.name("Blue").operation("StartClick", &Blue::StartClick).routine("blues", &Blue::blues);
}
void Blue::StartClick() { start_routine("blues"); }
Routine Blue::blues() { return pulse(&Judgement::Jump); }

void RgbOpen::reflect(Reflect<RgbOpen>& r) {
  r.name("RgbOpen")
      .field("index", &RgbOpen::index)
      .field("Red", &RgbOpen::Red)
      .field("Green", &RgbOpen::Green)
      .field("Blue", &RgbOpen::Blue);
}

// All three buttons start hidden; touching a trigger of this kind brings back the one its index
// names.
void RgbOpen::awake() {
  for (auto* b : {&Red, &Green, &Blue})
    if (GameObject* o = b->get()) o->set_active(false);
}

void RgbOpen::on_trigger_enter(Collider& other) {
  if (!other.game_object().compare_tag("Player")) return;
  const char* logs[] = {"Get Red", "Get Green", "Get Blue"};
  Ref<GameObject>* buttons[] = {&Red, &Green, &Blue};
  // Keeps index - 1 inside both arrays: index 2 logs "Get Green" and shows Green, while 0 or 4
  // does nothing.
  if (index < 1 || index > 3) return;
  engine().log().info(logs[index - 1], game_object());
  if (GameObject* b = buttons[index - 1]->get()) b->set_active(true);
}

}  // namespace cadence::stage
