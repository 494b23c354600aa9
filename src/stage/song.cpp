#include "stage/song.h"

#include "stage/score_upload.h"
#include "player/chara_mgr.h"
#include "stage/level_player.h"
#include "stage/state/judgement.h"

namespace cadence::stage {

using player::CharaMgr;

void Songinfo::reflect(Reflect<Songinfo>& r) {
  r.name("Songinfo")
      .field("TotalScore", &Songinfo::TotalScore)
      .field("BG", &Songinfo::BG)
      .field("SongTime", &Songinfo::SongTime)
      .field("jumpSound", &Songinfo::jumpSound)
      .field("attackSound", &Songinfo::attackSound)
      .field("dodgeSound", &Songinfo::dodgeSound)
      .field("_jumpSound", &Songinfo::_jumpSound)
      .field("_attackSound", &Songinfo::_attackSound)
      .field("_dodgeSound", &Songinfo::_dodgeSound)
      .field("Atimebonus", &Songinfo::Atimebonus)
      .field("Songname", &Songinfo::Songname)
      .field("Author", &Songinfo::Author)
      .field("imagelocation", &Songinfo::imagelocation)
      .field("Memo", &Songinfo::Memo)
      .field("StartSpeedmult", &Songinfo::StartSpeedmult)
      .operation("PlaySound", &Songinfo::PlaySound)
      .operation("AttackSound", &Songinfo::AttackSound)
      .routine("AttackPlay", &Songinfo::AttackPlay)
      .routine("DodgePlay", &Songinfo::DodgePlay)
      .routine("JumpPlay", &Songinfo::JumpPlay)
      .routine("NewAttackPlay", &Songinfo::NewAttackPlay)
      .routine("NewDodgePlay", &Songinfo::NewDodgePlay)
      .routine("NewJumpPlay", &Songinfo::NewJumpPlay);
}

void Songinfo::awake() {
  if (CharaMgr* m = CharaMgr::instance.get()) m->Background = BG;
  audiofx = game_object().get_component<AudioSource>();
}

void Songinfo::start() {
  Judgement* state = Judgement::instance.get();
  if (!state) return;  // no stage scene loaded
  Judgement& j = *state;
  j.speedmult = StartSpeedmult;
  j.totalscore = TotalScore;
  j.atimebonus = Atimebonus;
  j.Songlength = SongTime;
}

void Songinfo::PlaySound(const std::string& action) {
  AudioSource* source = audiofx.get();
  if (!source) return;
  const Resource<AudioClip>* clip = action == "Jump"        ? &jumpSound
                                    : action == "Attack"    ? &attackSound
                                    : action == "Dodge"     ? &dodgeSound
                                    : action == "NewJump"   ? &_jumpSound
                                    : action == "NewAttack" ? &_attackSound
                                    : action == "NewDodge"  ? &_dodgeSound
                                                            : nullptr;
  if (clip) source->set_clip(*clip);
  source->play();  // one source: a new cue cuts the one playing
}

Routine Songinfo::cue(std::string action) {
  PlaySound(action);
  co_await next_physics_step();
}

Ref<MusicStarter> MusicStarter::instance;

void MusicStarter::reflect(Reflect<MusicStarter>& r) {
  r.name("MusicStarter")
      .field("Mus", &MusicStarter::Mus)
      .field("AudioAccel", &MusicStarter::AudioAccel)
      .field("TotalAccel", &MusicStarter::TotalAccel)
      .operation("UpdateScore", &MusicStarter::UpdateScore);
}

void MusicStarter::UpdateScore(int current) { send_stage_score(current); }

void MusicStarter::start() { audioData = game_object().get_component<AudioSource>(); }

void MusicStarter::on_trigger_enter(Collider& other) {
  Judgement* j = Judgement::instance.get();
  AudioSource* song = audioData.get();
  const GameObject& marker = other.game_object();
  if (marker.compare_tag("MusicStarter")) {
    engine().log().info("musicstart", game_object());
    if (song) song->play_from(song_seconds_since_crossing(other, *song));
    if (j) j->musicstart = j->getpause = true;
  }
  if (marker.compare_tag("End")) {
    engine().log().info("musicend = true", game_object());
    if (song) song->pause();
    if (j) {
      j->musicend = true;
      j->speedmult = 1;
      // The run's score becomes the stage's stored score, the record goes to the backend, and the score to the
      // stage's leaderboard.
      if (CharaMgr* chosen = CharaMgr::instance.get()) {
        store_stage_score(chosen->ChooseStage, j->nowscore);
        UpdateScore(chosen->ChooseStage);
      } else {
        // Without the song selection's choice there is no telling which stage this was: storing it as stage 0
        // would overwrite that stage's score.
        engine().log().warning("No selection state: the score of this run is not stored or ranked", game_object());
      }
    }
  }
  if (marker.compare_tag("SpeedChange")) {
    engine().log().info("SpeedUp", game_object());
    if (song) song->pitch += AudioAccel;
  }
}

// The contact is seen at the first physics step after the marker crossed the trigger's edge, up to a step and a
// frame later (17-38 ms, varying from run to run). Started from its beginning the song would sit that much (and a varying amount) behind the level,
// whose entries are placed on the beat counted from that crossing; started as far in as the marker has travelled
// since, both run on one beat grid.
float MusicStarter::song_seconds_since_crossing(const Collider& marker, const AudioSource& song) const {
  const Collider* own = game_object().get_component<Collider>();
  const GameObject* maker = engine().find("LevelMaker");
  const Levelplayer* scroller = maker ? maker->get_component<Levelplayer>() : nullptr;
  if (!own || !scroller) return 0;
  const float travelled = own->bounds().max.x - marker.bounds().min.x;  // the level scrolls towards -x
  const float units_per_real_second = 9.f * scroller->BPM / 60.f * engine().time().time_scale();
  if (travelled <= 0 || units_per_real_second <= 0) return 0;
  // Sources have already moved on by this frame's time before the physics steps, and the level moves by it in the
  // frame's update: the song starts that much further in too.
  const float real_seconds = travelled / units_per_real_second + engine().time().unscaled_delta();
  return real_seconds * song.pitch;  // a source plays `pitch` song seconds a real second
}

void SoundChanger::reflect(Reflect<SoundChanger>& r) {
  r.name("SoundChanger")
      .field("NewjumpSound", &SoundChanger::NewjumpSound)
      .field("NewattackSound", &SoundChanger::NewattackSound)
      .field("NewdodgeSound", &SoundChanger::NewdodgeSound)
      .operation("start", &SoundChanger::start_operation);
}

void SoundChanger::start_operation() {
  if (GameObject* o = engine().find("SongPlayer")) songinfo = o->get_component<Songinfo>();
}

void SoundChanger::on_trigger_enter(Collider& other) {
  if (!other.game_object().compare_tag("Player")) return;
  if (Songinfo* s = songinfo.get()) {
    s->jumpSound = NewjumpSound;
    s->attackSound = NewattackSound;
    s->dodgeSound = NewdodgeSound;
  }
  engine().log().info("소리가 바뀌나요?", game_object());
}

void debugsound::reflect(Reflect<debugsound>& r) {
  r.name("debugsound").field("attackSound", &debugsound::attackSound);
}

void debugsound::awake() { audiofx = game_object().get_component<AudioSource>(); }

void debugsound::on_trigger_enter(Collider& other) {
  const GameObject& o = other.game_object();
  if (!o.compare_tag("Enemy") && !o.compare_tag("Dodge")) return;
  if (AudioSource* a = audiofx.get()) {
    a->set_clip(attackSound);
    a->play();
  }
  engine().log().info("소리가 나야해", game_object());
}

}  // namespace cadence::stage
