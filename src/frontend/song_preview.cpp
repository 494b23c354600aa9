/*
 * Lets the page on show decide which song preview plays, by polling the paging view every frame.
 * Switching a preview object on is what moves the data: AudioStart copies its song's levels into
 * the shared UIJudgement and starts the sound, and Level turns those numbers into text when it is
 * enabled itself. SoundCool gates the playing: while it is false, AudioSample leaves the objects
 * as they are and AudioStart stops its source each frame. Level reads only in on_enable, so it
 * shows whatever AudioStart had written by then.
 */
#include "frontend/song_preview.h"

#include <string>

#include "engine/engine.h"
#include "engine/game_object_impl.h"

namespace cadence::frontend {

void UIJudgement::reflect(Reflect<UIJudgement>& r) {
  r.name("UIJudgement")
      .field("ez", &UIJudgement::ez)
      .field("nm", &UIJudgement::nm)
      .field("hd", &UIJudgement::hd)
      .field("SoundCool", &UIJudgement::SoundCool)
      .operation("SoundStop", &UIJudgement::SoundStop);
}

void UIJudgement::awake() { instance.claim(*this, SecondInstance::DestroyAtEndOfFrame); }

void AudioSample::reflect(Reflect<AudioSample>& r) {
  r.name("AudioSample")
      .field("music", &AudioSample::music)
      .field("MusicInt", &AudioSample::MusicInt)
      .routine("Allow", &AudioSample::Allow);
}

void AudioSample::start() {
  GameObject* view = engine().find("Song image");
  if (view) index = view->get_component<ScrollSnapRect>();
  if (!index) engine().log().warning(game_object().name + ": no paging view on \"Song image\"; the preview stays off");
  // A preview left active in the scene would be stopped during the first second and then never switched on
  // again, so every preview starts off and the page on show switches its own on.
  if (music) music->set_active(false);
  start_routine(Allow());
}

// The instance is looked up after the wait, not before, so a UIJudgement that came or went during
// that second is handled.
Routine AudioSample::Allow() {
  co_await wait_real_seconds(1);
  if (UIJudgement* judge = UIJudgement::instance.get()) judge->SoundCool = true;
}

void AudioSample::update() {
  UIJudgement* judge = UIJudgement::instance.get();
  if (!judge || !judge->SoundCool || !music || !index) return;
  // Pages count from 0 and MusicInt from 1: at _currentPage 2 the object with MusicInt 3 is on and
  // one with MusicInt 1 is off.
  music->set_active(index->_currentPage + 1 == MusicInt);
}

void AudioStart::reflect(Reflect<AudioStart>& r) {
  r.name("AudioStart")
      .field("audioData", &AudioStart::audioData)
      .field("Ez", &AudioStart::Ez)
      .field("Nm", &AudioStart::Nm)
      .field("Hd", &AudioStart::Hd)
      .field("StartTime", &AudioStart::StartTime);
}

void AudioStart::awake() {
  if (!audioData) audioData = game_object().get_component<AudioSource>();
  // The preview decides where it starts; a source starting itself from 0 on enable would undo that.
  if (audioData) audioData->play_on_awake = false;
}

void AudioStart::on_enable() {
  if (UIJudgement* judge = UIJudgement::instance.get()) {
    // Written before the check for a source, so a song without audio still hands on its levels.
    judge->ez = Ez;
    judge->nm = Nm;
    judge->hd = Hd;
  }
  if (!audioData) return;
  audioData->set_time(StartTime);
  audioData->play();
}

void AudioStart::update() {
  UIJudgement* judge = UIJudgement::instance.get();
  if ((!judge || !judge->SoundCool) && audioData) audioData->stop();
}

void Level::reflect(Reflect<Level>& r) {
  r.name("Level").field("ezlevel", &Level::ezlevel).field("nmlevel", &Level::nmlevel).field("hdlevel", &Level::hdlevel);
}

void Level::on_enable() {
  UIJudgement* judge = UIJudgement::instance.get();
  if (!judge) return;
  if (ezlevel) ezlevel->text = std::to_string(judge->ez);
  if (nmlevel) nmlevel->text = std::to_string(judge->nm);
  if (hdlevel) hdlevel->text = std::to_string(judge->hd);
}

}  // namespace cadence::frontend
