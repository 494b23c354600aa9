/*
 * Keeps the list of enabled sources, moves them once a frame and copies their state into
 * PlayingSound records for the output. Each source stores its own index in the list, so removal
 * needs no search. Clips are decoded only while an output wants samples.
 */
#include "engine/audio/audio_system.h"

#include "engine/audio/audio_source.h"
#include "engine/engine.h"

namespace cadence {

AudioSystem::AudioSystem(Engine& engine) : engine_(engine), board_(engine) {}

void AudioSystem::set_wants_samples(bool wants) {
  // Set before the loop, because prepare returns at once while the flag is false.
  wants_samples_ = wants;
  if (wants)
    for (AudioSource* s : sources_) prepare(s->clip());
}

void AudioSystem::prepare(const Resource<AudioClip>& clip) {
  if (!wants_samples_ || !clip) return;
  std::string error;
  clip->load_samples(&error);
  if (!error.empty()) engine_.log().error(error + " (audio clip '" + clip.path() + "' plays silent)");
}

void AudioSystem::add(AudioSource& s) {
  if (s.slot_ >= 0) return;
  s.slot_ = static_cast<int32_t>(sources_.size());
  sources_.push_back(&s);
}

void AudioSystem::remove(AudioSource& s) {
  if (s.slot_ < 0) return;
  // Order is kept: it is the order in which the front-end lists what plays.
  sources_.erase(sources_.begin() + s.slot_);
  // Sources behind the gap moved down one place, so their stored indexes must follow or a later
  // removal would erase the wrong one.
  for (size_t i = static_cast<size_t>(s.slot_); i < sources_.size(); ++i) sources_[i]->slot_ = static_cast<int32_t>(i);
  s.slot_ = -1;
}

void AudioSystem::advance(float real_seconds) {
  // Runs ahead of the pause check, so music fades go on while the listener is paused.
  board_.advance(real_seconds);
  if (listener_paused_) return;
  for (AudioSource* s : sources_) s->advance(real_seconds);
}

std::vector<PlayingSound> AudioSystem::playing() const {
  std::vector<PlayingSound> out;
  for (const AudioSource* s : sources_)
    if (s->is_playing() || s->is_paused())
      out.push_back({s->handle(), s->clip(), s->time_, s->pitch, s->effective_volume(), s->loop, s->is_paused(),
                     s->play_serial_, s->synced});
  return out;
}

float AudioListener::volume() { return engine().audio().listener_volume(); }
void AudioListener::set_volume(float v) { engine().audio().set_listener_volume(v); }
bool AudioListener::pause() { return engine().audio().listener_paused(); }
void AudioListener::set_pause(bool p) { engine().audio().set_listener_paused(p); }

}  // namespace cadence
