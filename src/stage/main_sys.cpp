#include "stage/main_sys.h"

#include <fmt/format.h>

#include "engine/tween/tweens.h"
#include "engine/ui/rect_transform.h"
#include "stage/song.h"
#include "stage/state/judgement.h"

namespace cadence::stage {

void MainSys::reflect(Reflect<MainSys>& r) {
  r.name("MainSys")
      .order(5)  // after the player (judging) and before the character stats hand musicend on
      .field("timeTimer", &MainSys::timeTimer)
      .field("Score", &MainSys::Score)
      .field("Combo", &MainSys::Combo)
      .field("ResultDelay", &MainSys::ResultDelay)
      .field("beam", &MainSys::beam)
      .field("thisScore", &MainSys::thisScore)
      .field("Ninjafan", &MainSys::Ninjafan)
      .field("Black", &MainSys::Black)
      .field("Gameover", &MainSys::Gameover)
      .field("Gameclear", &MainSys::Gameclear)
      .field("Pause", &MainSys::Pause)
      .field("PauseButton", &MainSys::PauseButton)
      .field("StartPosition", &MainSys::StartPosition)
      .operation("howdare", &MainSys::howdare)
      .operation("OnPause", &MainSys::OnPause)
      .operation("DisablePause", &MainSys::DisablePause)
      .routine("OpenResult", &MainSys::OpenResult)
      .routine("Cameraend", &MainSys::Cameraend);
}

void MainSys::show(const Ref<GameObject>& object, bool on) {
  if (GameObject* o = object.get()) o->set_active(on);
}

AudioSource* MainSys::music() const {
  MusicStarter* m = musicstarter.get();
  return m ? m->audioData.get() : nullptr;
}

void MainSys::awake() {
  Death = false;
  timepause = false;
  engine().time().set_target_frame_rate(60);
  show(Black, false);
  show(Gameover, false);
  show(Gameclear, false);
  show(Ninjafan, false);
}

void MainSys::start() {
  if (GameObject* o = engine().find("LevelMaker")) levelPlayer = o->get_component<Levelplayer>();
  if (GameObject* o = engine().find("MusicStarter")) musicstarter = o->get_component<MusicStarter>();
  Judgement* state = Judgement::instance.get();
  if (!state) return;  // no stage scene loaded
  Judgement& j = *state;
  j.bgstop = false;
  engine().time().set_time_scale(j.speedmult);
  invoke("howdare", 0.1f);
}

void MainSys::howdare() {
  Judgement* state = Judgement::instance.get();
  if (!state) return;  // no stage scene loaded
  Judgement& j = *state;
  engine().time().set_time_scale(j.speedmult);
  songtime = j.Songlength;
}

void MainSys::OnPause() {
  if (run_over() || paused_) return;
  paused_ = true;
  if (Levelplayer* l = levelPlayer.get()) l->start_ = false;
  show(Pause, true);
  timepause = true;
  if (AudioSource* m = music()) m->pause();
  if (Judgement* j = Judgement::instance.get()) j->bgstop = true;
}

void MainSys::DisablePause() {
  // Only a pause that opened can be left: resuming a finished or lost run would start it moving again.
  if (!paused_) return;
  paused_ = false;
  if (Levelplayer* l = levelPlayer.get()) l->start_ = true;
  show(Pause, false);
  timepause = false;
  Judgement* state = Judgement::instance.get();
  if (!state) return;
  state->bgstop = false;
  if (state->getpause)
    if (AudioSource* m = music()) m->un_pause();
}

bool MainSys::run_over() const {
  const Judgement* j = Judgement::instance.get();
  return over_ || Death || (j && (j->musicend || j->resultpop));
}

void MainSys::halt() {
  if (Levelplayer* l = levelPlayer.get()) l->start_ = false;
  timepause = true;
  if (AudioSource* m = music()) m->pause();
  if (Judgement* j = Judgement::instance.get()) j->bgstop = true;
}

Routine MainSys::OpenResult() {
  co_await wait_real_seconds(ResultDelay);
  halt();
  show(Gameclear, true);
  if (Judgement* j = Judgement::instance.get()) j->musicend = false;
  engine().log().info("yataa", game_object());
}

Routine MainSys::Cameraend() {
  co_await wait_seconds(2.6);
  show(Ninjafan, false);
}

void MainSys::update() {
  Judgement* state = Judgement::instance.get();
  if (!state) return;  // no stage scene loaded
  Judgement& j = *state;
  if (j.CameraShot) start_routine(Cameraend());

  if (j.nowcombo != oldcombo) {
    oldcombo = j.nowcombo;
    if (j.nowcombo > 9)
      if (Text* c = Combo.get()) engine().tweens().punch_scale(c->game_object(), {1, 1, 1}, 0.1f, 10, 1);
  }
  // The combo shows from 10 up; a running punch moves the scale after this, later in the frame.
  if (Text* c = Combo.get()) c->transform().set_local_scale(j.nowcombo > 9 ? Vec3::one() : Vec3{});

  if (j.musicend) {
    over_ = true;
    // Interface objects are placed by their rectangles, so the HUD slides by its anchored positions.
    for (GameObject* o : {Combo ? &Combo->game_object() : nullptr, Score ? &Score->game_object() : nullptr,
                          PauseButton.get()})
      if (auto* rect = o ? o->get_component<RectTransform>() : nullptr) rect->anchored_position.y += 3;
    StartPosition = 20;
    show(beam, false);
  }
  if (j.resultpop) {
    over_ = true;
    start_routine(OpenResult());
    j.resultpop = false;
  }

  // The song clock counts real seconds down from the song's length and stands still while frozen.
  if (!timepause) {
    realtime -= engine().time().unscaled_delta();
    simpletime = static_cast<int>(realtime);
  }
  if (simpletime + songtime >= 60) {
    songtime -= 60;
    _Min += 1;
  }
  int s = songtime + simpletime;
  if (s == -1 && _Min > 0) {
    _Min -= 1;
    songtime += 60;
    s += 60;
  }
  if (s >= 0)
    if (Text* t = timeTimer.get()) t->text = fmt::format("{:02}:{:02}", _Min, s);

  if (Text* t = Score.get()) t->text = std::to_string(j.nowscore);
  if (Text* t = thisScore.get()) t->text = std::to_string(j.totalscore);
  if (Text* t = Combo.get()) t->text = std::to_string(j.nowcombo);

  if (Death) {
    halt();
    show(Black, true);
    show(Gameover, true);
  }
}

void Pause::reflect(Reflect<stage::Pause>& r) {
  r.name("Pause").operation("SetPause", &Pause::SetPause).operation("OutPause", &Pause::OutPause);
}

void Pause::start() {
  if (GameObject* o = engine().find("GameSystem")) mainsys = o->get_component<MainSys>();
}

void Pause::SetPause() {
  MainSys* m = mainsys.get();
  // From the end marker on, and once the player is dead, the run is halted for good: a pause opened then would
  // sit under the clear or game-over panel and its resume would start the level again.
  if (m && (m->run_over() || m->paused())) return;
  if (Judgement* j = Judgement::instance.get()) j->anistop = true;
  if (m) m->OnPause();
  engine().time().set_time_scale(0);
}

void Pause::OutPause() {
  MainSys* m = mainsys.get();
  if (m && !m->paused()) return;
  Judgement* j = Judgement::instance.get();
  if (j) j->anistop = false;
  if (m) m->DisablePause();
  if (j) engine().time().set_time_scale(j->speedmult);
}

void PlayerSpeed::reflect(Reflect<PlayerSpeed>& r) { r.name("PlayerSpeed").field("animspeed", &PlayerSpeed::animspeed); }

void PlayerSpeed::start() {
  if (GameObject* o = engine().find("SongPlayer")) sound = o->get_component<Songinfo>();
  Songinfo* s = sound.get();
  Animator* a = animspeed.get();
  if (s && a && s->StartSpeedmult < 1) a->set_float("Speedmult", 1 - s->StartSpeedmult + 1.1f);
}

}  // namespace cadence::stage
