/*
 * Keeps the lists of enemies and traps that can be judged, and turns a timed action or a contact
 * into score. Contact with the "INDEX" volume puts an obstacle on one of the two Attack lists;
 * CheckTiming or DheckTiming then calls diedie on the front entry, which leaves the list and
 * starts Judge. Judge writes points, combo, counts and short-lived flags to the shared Judgement.
 * Touching the player first takes the obstacle off the list instead. An obstacle's start must run
 * before its contacts count, because begin finds the Attack system. Walls use no list and score
 * directly on contact with the jump box.
 */
#include "stage/obstacles.h"

#include <algorithm>

#include <fmt/format.h>

#include "stage/state/judgement.h"

namespace cadence::stage {

// Accepts null, so callers can pass an unset reference's pointer. Only the collider component is
// switched; the object itself stays active.
void set_box_enabled(GameObject* object, bool on) {
  if (!object) return;
  if (auto* box = object->get_component<cadence::Collider>()) box->set_enabled(on);
}

namespace {

// This is the collider on the obstacle's own object, separate from the child box held in the
// `Collider` field.
void disable_own_trigger(GameObject& obstacle) {
  if (auto* own = obstacle.get_component<cadence::Collider>()) own->set_enabled(false);
}

// Also sweeps out references whose object is gone. Removing an object that is not listed changes
// nothing, so diedie and a later exit contact may both ask for it.
void remove_from(std::vector<Ref<GameObject>>& list, GameObject& o) {
  std::erase_if(list, [&](const Ref<GameObject>& r) { return r.get() == &o || !r; });
}

// Judges the first obstacle of a list; the obstacle takes itself off the list.
void judge_first(std::vector<Ref<GameObject>>& list) {
  // While bgstop is set a press is dropped, not saved: the list stays as it was.
  Judgement* j = Judgement::instance.get();
  if (!j || j->bgstop) return;
  // Dead references must go first, since the front entry is dereferenced below.
  std::erase_if(list, [](const Ref<GameObject>& r) { return !r; });
  if (list.empty()) return;
  if (auto* o = list.front()->get_component<Obstacle>()) {
    // diedie edits this same list through unlist, so the front entry must not be used after the
    // call.
    o->diedie();
  } else {
    list.erase(list.begin());  // not an obstacle: nothing to judge, but it must not block the window
  }
}

}  // namespace

void Attack::reflect(Reflect<Attack>& r) {
  r.name("Attack").operation("CheckTiming", &Attack::CheckTiming).operation("DheckTiming", &Attack::DheckTiming);
}

void Attack::CheckTiming() { judge_first(enemyNoteList); }
void Attack::DheckTiming() { judge_first(dodgeNoteList); }

// --- Enemies and traps

void Obstacle::reflect(Reflect<Obstacle>& r) {
  r.name("Obstacle").field("Collider", &Obstacle::Collider).operation("diedie", &Obstacle::diedie);
}

void Obstacle::play(const char* state) {
  if (auto* a = game_object().get_component<Animator>()) a->play(state);
}

void Obstacle::disable_box() { set_box_enabled(Collider.get(), false); }

// The list is reached through a pointer to member, so one body serves both enemies and traps.
void Obstacle::unlist() {
  if (Attack* a = system_.get()) remove_from(a->*kind_.list, game_object());
}

// `system` is the derived class's own public field and system_ the copy the shared code uses. If
// "AttackSys" is not found, contacts with the hit window are ignored unless the field was already
// set.
void Obstacle::begin(Ref<Attack>& system) {
  if (GameObject* o = engine().find("AttackSys")) system = o->get_component<Attack>();
  system_ = system;
  if (GameObject* c = Collider.get()) c->set_active(true);
  play(kind_.idle);
}

// The parameter type is qualified because the field named Collider hides it inside this class.
// Leaving matters only for "INDEX"; leaving the player does nothing.
void Obstacle::contact(cadence::Collider& other, bool entering) {
  const GameObject& o = other.game_object();
  if (o.compare_tag("INDEX")) {
    Attack* a = system_.get();
    if (!a) return;
    if (entering)
      (a->*kind_.list).push_back(&game_object());
    else
      unlist();
  } else if (entering && o.compare_tag("Player")) {
    play(kind_.struck);
    disable_box();
    // Off the list at once, so a later press cannot judge an obstacle that has already struck.
    unlist();
    struck();
  }
}

void Obstacle::diedie() {
  disable_box();
  // Judged, the obstacle is done with the player: without its own trigger it cannot strike when it passes.
  disable_own_trigger(game_object());
  // Leaving the list here makes the next press judge the next obstacle in order of entry.
  unlist();
  Vec3 p = transform().position();
  // Must be set before Judge starts, which bands the verdict by pos.x.
  pos = {p.x, p.y};
  start_routine(Judge());
  play(kind_.dies);
  engine().log().info(fmt::format("{:.7g}", p.x), game_object());
}

// Scores the verdict for the stored position. A Bad still adds its points and count but leaves the
// combo alone: from a combo of 7, Cool or Good gives 8 and Bad stays at 7.
Routine Obstacle::Judge() {
  Ref<Judgement> state = Judgement::instance.ref();
  if (!state) co_return;
  Judgement& j = *state;
  Verdict v = judge_band(pos.x, j.bonusjudge);
  j.nowscore += verdict_points(v);
  if (v != Verdict::Bad) j.nowcombo += 1;
  (v == Verdict::Cool ? j.coolcount : v == Verdict::Good ? j.goodcount : j.badcount) += 1;
  j.*(v == Verdict::Cool ? kind_.cool : v == Verdict::Good ? kind_.good : kind_.bad) = true;
  engine().log().info(verdict_log(v), game_object());
  co_await end_of_frame();
  // The Judgement may be gone after the wait, so it is fetched again through the reference and `j`
  // is not used. All three flags are cleared, which also drops a thisdcool raised earlier by
  // DodgePerpect.
  if (Judgement* s = state.get()) s->*kind_.cool = s->*kind_.good = s->*kind_.bad = false;
  co_await wait_seconds(2);
}

namespace {
// Entries follow the order of Obstacle::Kind. The last three are all plain strings (idle, struck,
// dies), so the compiler would not notice a swap. Obstacles keep a reference to their table, so it
// must outlive them.
const Obstacle::Kind enemy_kind{&Attack::enemyNoteList, &Judgement::thiscool,  &Judgement::thisgood,
                                &Judgement::thisbad,    "enemyidle",           "enemyattack",
                                "enemydie"};
const Obstacle::Kind trap_kind{&Attack::dodgeNoteList, &Judgement::thisdcool, &Judgement::thisdgood,
                               &Judgement::thisdbad,   "dodgeidle",           "dodgeattack",
                               "dodgedie"};
}  // namespace

enemydie::enemydie() : Obstacle(enemy_kind) {}

void enemydie::reflect(Reflect<enemydie>& r) { r.name("enemydie").base<Obstacle>(); }

dodgedie::dodgedie() : Obstacle(trap_kind) {}

void dodgedie::reflect(Reflect<dodgedie>& r) { r.name("dodgedie").base<Obstacle>().field("Bomb", &dodgedie::Bomb); }

void dodgedie::start() {
  if (GameObject* b = Bomb.get()) b->set_active(false);
  begin(dodge);
}

// Runs last in contact, after the box is off and the trap is unlisted.
void dodgedie::struck() {
  if (GameObject* b = Bomb.get()) b->set_active(true);
}

// --- Walls

void Walldie::reflect(Reflect<Walldie>& r) { r.name("Walldie").field("Collider", &Walldie::Collider); }

void Walldie::disable_box() { set_box_enabled(Collider.get(), false); }

void Walldie::start() {
  if (GameObject* c = Collider.get()) c->set_active(true);
  if (auto* a = game_object().get_component<Animator>()) a->play("wallidle");
}

// Plays the wall's side of a crash only; the lost life and the miss come from PlayerControl's own
// "Wall" contact.
void Walldie::on_trigger_enter(cadence::Collider& other) {
  const GameObject& o = other.game_object();
  if (o.compare_tag("Player")) {
    if (auto* a = game_object().get_component<Animator>()) a->play("walldie");
    disable_box();
  }
  if (o.compare_tag("Jumpbox")) {
    disable_box();
    disable_own_trigger(game_object());  // cleared: it passes the player without striking
    if (Judgement* j = Judgement::instance.get()) {
      // A cleared wall has a fixed worth and no verdict: a score of 1200 with combo 4 becomes 1300
      // with combo 5.
      j->nowscore += 100;
      j->nowcombo += 1;
    }
  }
}

// --- Helpers of the obstacle family

void enemyInstance::reflect(Reflect<enemyInstance>& r) {
  r.name("enemyInstance").field("goNote", &enemyInstance::goNote);
}

void enemyInstance::start() {
  // The placeholder's own picture is editor-only; the real obstacle takes its place under it.
  if (goNote) t_note = engine().instantiate(*goNote, transform().position(), transform().rotation(), &game_object());
}

void DenemyInstance::reflect(Reflect<DenemyInstance>& r) { r.name("DenemyInstance").base<enemyInstance>(); }

void Aim::reflect(Reflect<Aim>& r) { r.name("Aim").field("Collider", &Aim::Collider); }

void Aim::start() {
  if (auto* a = game_object().get_component<Animator>()) a->play("Aimidle");
}

// Called for each collider inside, so with an enemy and a trap there together the one reported
// last picks the colour.
void Aim::on_trigger_stay(cadence::Collider& other) {
  auto* a = game_object().get_component<Animator>();
  if (!a) return;
  if (other.game_object().compare_tag("Enemy")) a->play("Aimgreen");
  if (other.game_object().compare_tag("Dodge")) a->play("Aimred");
}

void AttackPerpect::reflect(Reflect<AttackPerpect>& r) {
  r.name("AttackPerpect")
      .field("Collider", &AttackPerpect::Collider)
      .field("Cool", &AttackPerpect::Cool)
      .field("JudgeLocation", &AttackPerpect::JudgeLocation);
}

void AttackPerpect::start() {
  if (GameObject* c = Collider.get()) c->set_active(true);
}

void DodgePerpect::reflect(Reflect<DodgePerpect>& r) {
  r.name("DodgePerpect").field("dCollperpect", &DodgePerpect::dCollperpect);
}

void DodgePerpect::start() {
  if (GameObject* c = dCollperpect.get()) c->set_active(true);
}

void DodgePerpect::on_trigger_enter(cadence::Collider& other) {
  if (!other.game_object().compare_tag("Dodge")) return;
  engine().log().info("isCool", game_object());
  // Raises the flag only; points, combo and counts still come from the trap's own Judge.
  if (Judgement* j = Judgement::instance.get()) j->thisdcool = true;
}

void Dodgelocation::reflect(Reflect<Dodgelocation>& r) {
  r.name("Dodgelocation")
      .field("Collider", &Dodgelocation::Collider)
      .field("dCool", &Dodgelocation::dCool)
      .field("JudgeLocation", &Dodgelocation::JudgeLocation)
      .routine("toCool", &Dodgelocation::toCool)
      .routine("CoolDown", &Dodgelocation::CoolDown);
}

void Dodgelocation::start() {
  if (GameObject* c = Collider.get()) c->set_active(false);
}

void Dodgelocation::update() {
  if (Judgement* j = Judgement::instance.get(); j && j->thisdcool) start_routine(toCool());
}

// The effect appears at JudgeLocation, or at this object when none is set. The wait delays only
// the log line.
Routine Dodgelocation::toCool() {
  if (dCool) {
    GameObject* at = JudgeLocation.get();
    Vec3 p = at ? at->transform().position() : transform().position();
    Quat q = at ? at->transform().rotation() : transform().rotation();
    engine().instantiate(*dCool, p, q);
  }
  co_await wait_real_seconds(0.2);
  engine().log().info("dCool", game_object());
}

void Dodgelocation::on_trigger_enter(cadence::Collider& other) {
  if (other.game_object().compare_tag("Dodge")) start_routine(CoolDown());
}

Routine Dodgelocation::CoolDown() {
  game_object().set_active(false);
  co_return;
}

void BugHater::reflect(Reflect<BugHater>& r) { r.name("BugHater").field("Coll", &BugHater::Coll); }

void BugHater::on_trigger_enter(cadence::Collider& other) {
  if (!other.game_object().compare_tag("Player")) return;
  // Coll may be on another object, which destroying this one would not disarm.
  set_box_enabled(Coll.get(), false);
  engine().destroy(&game_object());
}

}  // namespace cadence::stage
