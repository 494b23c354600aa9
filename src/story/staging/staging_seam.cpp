// The story core reaches the cast and the sound desk through its seam; this fills it in.
#include "story/staging_seam.h"

#include "story/staging/actor_manager.h"
#include "story/staging/story_audio.h"

namespace cadence::story {

// The functions capture nothing and look up the desk or the cast on each call, so connecting again
// from a newer desk's awake is harmless and no old desk is held.
void connect_staging_seam() {
  auto& seam = StagingSeam::get();
  seam.exiting_actor_count = [] {
    int n = 0;
    // Entries whose actor is already gone stay in the list but are not counted.
    for (auto& a : ActorManager::exiting_actors)
      if (a) ++n;
    return n;
  };
  // A name without an actor changes nothing, so the others are not darkened for a speaker who is
  // not on stage.
  seam.light_speaker = [](const std::string& name, bool darken_others, bool bring_to_front) {
    Actor* speaker = ActorManager::Get_Actor(name);
    if (!speaker) return;
    speaker->Lighten();
    if (darken_others) ActorManager::Darken_All_Actors_But(speaker);
    if (bring_to_front) ActorManager::Bring_Actor_To_Front(speaker);
  };
  seam.play_talking_beep = [](const Resource<AudioClip>& beep) {
    if (AudioManager* desk = AudioManager::audio_manager.get()) desk->Play_Talking_Beep(beep);
  };
  // Without a desk the voice counts as full volume.
  seam.voice_volume = [] {
    AudioManager* desk = AudioManager::audio_manager.get();
    return desk ? desk->voice_volume : 1.f;
  };
  seam.pause_voice = [](bool paused) {
    AudioManager* desk = AudioManager::audio_manager.get();
    if (AudioSource* v = desk ? desk->voice_audio_source.get() : nullptr) paused ? v->pause() : v->un_pause();
  };
  seam.pause_music = [](bool paused) {
    AudioManager* desk = AudioManager::audio_manager.get();
    if (AudioSource* m = desk ? desk->background_music_audio_source.get() : nullptr) paused ? m->pause() : m->un_pause();
  };
}

}  // namespace cadence::story
