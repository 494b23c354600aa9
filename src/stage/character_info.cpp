/*
 * Turns the shared Judgement state into what the player sees during a run. Trigger contacts spend
 * auto-hit charges or refill life, and `update` polls the flags each frame to make pop-ups, pass
 * on death, schedule the end screen and react to the finale's verdict. The hearts component only
 * reads: it finds the CharacterInfo once it exists, fixes the number of slots from its life, then
 * compares that life with each slot every frame.
 */
#include "stage/character_info.h"

#include <algorithm>
#include <cmath>

#include "player/user_data.h"
#include "stage/main_sys.h"
#include "stage/pool/object_pooling.h"
#include "stage/rules.h"
#include "stage/state/judgement.h"

namespace cadence::stage {

using player::UserDataManager;

void CharacterInfo::reflect(Reflect<CharacterInfo>& r) {
  r.name("CharacterInfo")
      .order(10)  // after the player, so every judgement of the frame gets its pop-up
      .field("ACool", &CharacterInfo::ACool)
      .field("End", &CharacterInfo::End)
      .field("Life", &CharacterInfo::Life)
      .field("AutoHitting", &CharacterInfo::AutoHitting)
      .field("charanumber", &CharacterInfo::charanumber)
      .field("Cool", &CharacterInfo::Cool)
      .field("Good", &CharacterInfo::Good)
      .field("Bad", &CharacterInfo::Bad)
      .field("JudgeLocation", &CharacterInfo::JudgeLocation)
      .field("bonusJudge", &CharacterInfo::bonusJudge)
      .field("Picture", &CharacterInfo::Picture)
      .field("Charas", &CharacterInfo::Charas)
      .operation("JudgementBonus", &CharacterInfo::JudgementBonus)
      .operation("EndScreen", &CharacterInfo::EndScreen)
      .routine("OpenPicture", &CharacterInfo::OpenPicture);
}

void CharacterInfo::awake() {
  if (GameObject* o = engine().find("GameSystem")) mainSys = o->get_component<MainSys>();
  if (GameObject* p = Picture.get()) p->set_active(false);
}

void CharacterInfo::start() {
  // A negative skin number turns into a huge size_t here, so the single bounds check below refuses
  // it too and no skin is activated.
  auto skin = static_cast<size_t>(UserDataManager::Instance().User().CurrentSkin);
  if (skin < Charas.size() && Charas[skin]) {
    Charas[skin]->set_active(true);
    Chara = Charas[skin];
  }
  Dead = false;
  // `invoke` finds its target by name, so JudgementBonus and EndScreen must stay registered as
  // operations in `reflect`.
  invoke("JudgementBonus", 1);
}

void CharacterInfo::JudgementBonus() {
  if (Judgement* j = Judgement::instance.get()) j->bonusjudge = bonusJudge;
}

void CharacterInfo::EndScreen() {
  if (GameObject* e = End.get()) e->set_active(true);
}

// Each Enemy or Dodge contact uses up one charge and raises the matching auto flag; at zero
// charges the contact changes nothing here.
void CharacterInfo::on_trigger_enter(Collider& other) {
  const GameObject& o = other.game_object();
  Judgement* state = Judgement::instance.get();
  if (!state) return;  // no stage scene loaded
  Judgement& j = *state;
  if (o.compare_tag("Health")) Life = 999;
  if (o.compare_tag("Enemy") && AutoHitting > 0) {
    j.autoattack = true;
    AutoHitting -= 1;
  }
  if (o.compare_tag("Dodge") && AutoHitting > 0) {
    j.autododge = true;
    AutoHitting -= 1;
  }
}

void CharacterInfo::pop_up(const char* name, const char* log) {
  GameObject* at = JudgeLocation.get();
  // Without a JudgeLocation the pop-up appears at this object's own place.
  Transform& where = at ? at->transform() : transform();
  ObjectPooling::Create(name, where.position(), where.rotation(), transform());
  engine().log().info(log, game_object());
}

Routine CharacterInfo::OpenPicture() {
  co_await wait_seconds(1);
  if (GameObject* p = Picture.get()) p->set_active(true);
  engine().log().info("hereyouare", game_object());
  co_await wait_seconds(2);
  if (GameObject* p = Picture.get()) p->set_active(false);
}

void CharacterInfo::update() {
  Judgement* state = Judgement::instance.get();
  if (!state) return;  // no stage scene loaded
  Judgement& j = *state;
  if (Dead)
    if (MainSys* m = mainSys.get()) m->Death = true;
  if (j.thisdcool || j.thiscool) pop_up("Cool", "docool");
  if (j.thisdgood || j.thisgood) pop_up("Good", "dogool");
  if (j.thisbad || j.thisdbad) pop_up("Bad", "dogool");
  if (j.musicend) {
    invoke("EndScreen", 1);
    // Clearing the flag here makes the end screen get scheduled once and not again on every
    // following frame.
    j.musicend = false;
    j.resultpop = true;
  }
  // The shifts pair with `camera_flags` by index, so both lists must keep the same order and this
  // one must be at least as long. The fifth flag, index 4, moves the character to a local y of
  // -18; the first raised flag wins.
  static constexpr float shifts[] = {0, 18, 30, 55, -18, -30, -45, -55};
  for (size_t i = 0; i < std::size(camera_flags); ++i) {
    if (!(j.*camera_flags[i])) continue;
    if (GameObject* c = Chara.get()) c->transform().set_local_position({0, shifts[i], 0});
    start_routine(OpenPicture());
    engine().log().info(i == 0 ? "안이동" : "이동", game_object());
    break;
  }
}

void LifeHearts::reflect(Reflect<LifeHearts>& r) {
  r.name("LifeHearts").field("hearts", &LifeHearts::hearts).field("full", &LifeHearts::full).field("empty", &LifeHearts::empty);
}

void LifeHearts::update() {
  if (!info_) {
    CharacterInfo* found = engine().find_object_of_type<CharacterInfo>();
    if (!found) return;
    info_ = found;
    // Rounds up and clamps to the slots there are: a life of 2.5 shows 3 hearts, a life of 7 with
    // 5 slots shows 5, and a negative life shows none.
    shown_ = static_cast<int>(std::min<float>(std::ceil(std::max(found->Life, 0.f)), static_cast<float>(hearts.size())));
    for (size_t i = 0; i < hearts.size(); ++i)
      if (Image* h = hearts[i].get()) h->game_object().set_active(static_cast<int>(i) < shown_);
  }
  const CharacterInfo* info = info_.get();
  if (!info) return;
  for (int i = 0; i < shown_; ++i)
    if (Image* h = hearts[static_cast<size_t>(i)].get()) {
      // With a life of 2, slots 0 and 1 are full and slot 2 is empty, since 2 > 2 is false. A life
      // raised to 999 fills the slots in use but adds none.
      const Resource<Sprite>& want = info->Life > static_cast<float>(i) ? full : empty;
      if (!(h->sprite == want)) h->sprite = want;
    }
}

}  // namespace cadence::stage
