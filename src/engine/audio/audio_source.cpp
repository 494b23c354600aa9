/*
 * Moves a sound's playhead on real time through three states, without touching samples. Play,
 * pause and stop change the state, and advance adds the frame's seconds times pitch while it is
 * Playing. Jumps raise the play serial, which AudioSystem::playing hands to the output so it can
 * tell a restart from running on. Enabling registers the source with the audio system; disabling
 * stops it before taking it out.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/engine.h"

namespace cadence {

void AudioSource::reflect(Reflect<AudioSource>& r) {
  r.name("AudioSource")
      .field("clip", &AudioSource::clip_)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("play_on_awake", &AudioSource::play_on_awake)
      .field("mute", &AudioSource::mute)
      .field("output", &AudioSource::output)
      .field("synced", &AudioSource::synced);
}

void AudioSource::set_clip(Resource<AudioClip> clip) {
  if (clip == clip_) return;
  stop();
  clip_ = std::move(clip);
  engine().audio().prepare(clip_);
}

void AudioSource::play() {
  if (!clip_) return;
  // The flag is used up by one play: after set_time(2.5) the first play starts at 2.5, a second at
  // 0.
  if (!time_set_) time_ = 0;
  time_set_ = false;
  state_ = State::Playing;
  ++play_serial_;
}

void AudioSource::play_from(float seconds) {
  set_time(seconds);
  play();
}

void AudioSource::pause() {
  if (state_ == State::Playing) state_ = State::Paused;
}

void AudioSource::un_pause() {
  if (state_ == State::Paused) state_ = State::Playing;
}

void AudioSource::stop() {
  // Stopping a source already at rest at 0 leaves the serial alone, since nothing moved.
  if (state_ != State::Stopped || time_ != 0) ++play_serial_;
  state_ = State::Stopped;
  time_ = 0;
  time_set_ = false;
}

void AudioSource::set_time(float seconds) {
  const double length = clip_ ? clip_->length : 0.0;
  time_ = std::clamp(static_cast<double>(seconds), 0.0, length);
  time_set_ = true;
  if (state_ != State::Stopped) ++play_serial_;  // a seek of what is heard
}

int64_t AudioSource::time_samples() const {
  return clip_ && clip_->frequency > 0 ? static_cast<int64_t>(time_ * clip_->frequency) : 0;
}

float AudioSource::effective_volume() const {
  if (mute) return 0;
  float v = volume * engine().audio().listener_volume();
  if (output) v *= output.mixer->group_gain(output.name);
  return v;
}

void AudioSource::advance(double real_seconds) {
  if (state_ != State::Playing) return;
  if (!clip_) {
    stop();
    return;
  }
  const double length = clip_->length;
  time_set_ = false;
  time_ += real_seconds * pitch;
  if (loop && length > 0) {
    // With a 10 s clip, 9.9 + 0.3 wraps to 0.2. Played backwards, 0.1 - 0.3 leaves -0.2, which
    // fmod keeps negative, so the length is added to give 9.8.
    time_ = std::fmod(time_, length);
    if (time_ < 0) time_ += length;  // a negative pitch plays backwards and wraps to the end
  } else if (time_ >= length || time_ < 0) {
    stop();  // the end of a clip that does not loop: it stops and the playhead returns to 0
  }
}

void AudioSource::on_enable() {
  engine().audio().add(*this);
  engine().audio().prepare(clip_);
  if (play_on_awake) play();
}

void AudioSource::on_disable() {
  // A source on an inactive object falls silent; enabling it again starts over.
  stop();
  engine().audio().remove(*this);
}

}  // namespace cadence
