/*
 * Plays the story's sound through one desk object and lets story nodes drive it. Nodes look up the
 * current desk through the static reference, hand it a clip and finish, some of them only after a
 * fade. Levels come from the stored settings in start, pass through the Changed methods to the
 * channels and are stored again on each change. Fades lower a channel's own volume, so Set_Music
 * and Set_Ambience put the level back before they play. The desk's awake must run before nodes or
 * the story core can reach it.
 */
#include "story/staging/story_audio.h"

#include "engine/audio/audio_system.h"
#include "story/save/save_manager.h"
#include "story/staging/actor_manager.h"

namespace cadence::story {

// The desk that woke last. It can be empty before a story starts or after one has gone, so callers
// test it before use.
Ref<AudioManager> AudioManager::audio_manager;

namespace {

// A channel fade: the volume falls by frame time / seconds each frame; no length means silence at once.
Routine fade_channel(Ref<AudioSource> channel, float seconds) {
  // The rate is 1 / seconds whatever the starting volume: a 4 s fade takes 4 s from volume 1, but
  // only 2 s from 0.5.
  if (!channel) co_return;
  if (seconds <= 0) {
    channel->volume = 0;
    co_return;
  }
  // The channel is tested again after each frame, as it may be destroyed during the fade. Clamping
  // at 0 gives the loop its exact end.
  while (channel && channel->volume > 0) {
    channel->volume = std::max(0.f, channel->volume - engine().time().delta() / seconds);
    co_await next_frame();
  }
}

// Moves the handle without raising the slider's change event, which would otherwise run the volume
// handler again and store the value a second time.
void set_slider(const Ref<Slider>& s, float v) {
  if (s) s->set_value_without_notify(v);
}

}  // namespace

// --- AudioManager ---------------------------------------------------------------------------------------------

void AudioManager::reflect(Reflect<AudioManager>& r) {
  r.name("AudioManager")
      .field("background_music_audio_source", &AudioManager::background_music_audio_source)
      .field("voice_audio_source", &AudioManager::voice_audio_source)
      .field("ambience_audio_source", &AudioManager::ambience_audio_source)
      .field("sound_effect_prefab", &AudioManager::sound_effect_prefab)
      .field("Master_Volume_Slider", &AudioManager::Master_Volume_Slider)
      .field("Music_Volume_Slider", &AudioManager::Music_Volume_Slider)
      .field("Voice_Volume_Slider", &AudioManager::Voice_Volume_Slider)
      .field("Effects_Volume_Slider", &AudioManager::Effects_Volume_Slider)
      .field("talking_beeps_list", &AudioManager::talking_beeps_list)
      .operation("Master_Volume_Changed", &AudioManager::Master_Volume_Changed)
      .operation("Voice_Volume_Changed", &AudioManager::Voice_Volume_Changed)
      .operation("Music_Volume_Changed", &AudioManager::Music_Volume_Changed)
      .operation("Effects_Volume_Changed", &AudioManager::Effects_Volume_Changed)
      .operation("Toggle_Audio_Muting", &AudioManager::Toggle_Audio_Muting)
      .routine("Fade_Out_Music", &AudioManager::Fade_Out_Music)
      .routine("Fade_Out_Ambience", &AudioManager::Fade_Out_Ambience);
}

void AudioManager::awake() {
  // During a load the old story's desk is still current: the volume from before the story is the one it kept.
  AudioManager* previous = audio_manager.get();
  // Say the game played at 0.8 and the first desk set the listener to 0.5. A second desk waking
  // during a load copies the kept 0.8; reading the listener would give it 0.5.
  listener_before_ = previous && previous != this ? previous->listener_before_ : AudioListener::volume();
  audio_manager = this;
  connect_staging_seam();
}

// Going through the Changed methods applies each stored level to its channels as well as to the
// fields. A level never stored counts as 1. The sliders follow last, showing the fields just set.
void AudioManager::start() {
  auto& s = engine().settings();
  Master_Volume_Changed(s.get_float("MasterVolume", 1));
  Voice_Volume_Changed(s.get_float("VoiceVolume", 1));
  Music_Volume_Changed(s.get_float("MusicVolume", 1));
  Effects_Volume_Changed(s.get_float("EffectsVolume", 1));
  set_slider(Master_Volume_Slider, master_volume);
  set_slider(Music_Volume_Slider, music_volume);
  set_slider(Voice_Volume_Slider, voice_volume);
  set_slider(Effects_Volume_Slider, effects_volume);
}

void AudioManager::on_destroy() {
  if (audio_manager.get() == this) AudioListener::set_volume(listener_before_);
}

void AudioManager::Master_Volume_Changed(float v) {
  master_volume = v;
  // While muted, the new level is only remembered; Toggle_Audio_Muting applies it when the sound
  // comes back.
  AudioListener::set_volume(muted ? 0.f : v);
  SavePlayerPreference("MasterVolume", v);
}

void AudioManager::Voice_Volume_Changed(float v) {
  voice_volume = v;
  if (voice_audio_source) voice_audio_source->volume = v;
  // Talking beeps follow the voice level; Play_Talking_Beep sets no volume of its own, so it
  // relies on this loop.
  for (auto& b : talking_beeps_list)
    if (b) b->volume = v;
  SavePlayerPreference("VoiceVolume", v);
}

void AudioManager::Music_Volume_Changed(float v) {
  music_volume = v;
  if (background_music_audio_source) background_music_audio_source->volume = v;
  // Ambience has no level of its own and shares the music's.
  if (ambience_audio_source) ambience_audio_source->volume = v;
  SavePlayerPreference("MusicVolume", v);
}

// No channel is touched here: new effects read the level in Play_Sound_Effect, and running ones
// with a DestroyAfterPlayingSound pick it up in its next update.
void AudioManager::Effects_Volume_Changed(float v) {
  effects_volume = v;
  SavePlayerPreference("EffectsVolume", v);
}

void AudioManager::Set_Music(Resource<AudioClip> clip) {
  AudioSource* m = background_music_audio_source.get();
  if (!m) return;
  m->set_clip(std::move(clip));
  m->loop = true;
  // A fade before this may have left the channel at 0, and the new music would then play unheard.
  m->volume = music_volume;
  m->play();
}

void AudioManager::Set_Ambience(Resource<AudioClip> clip) {
  AudioSource* a = ambience_audio_source.get();
  if (!a) return;
  a->set_clip(std::move(clip));
  a->loop = true;
  a->volume = music_volume;
  a->play();
}

// Only builds the routine; the fade belongs to whoever starts it. SetMusicNode starts it as its
// own, so the node's stop_all_routines ends it.
Routine AudioManager::Fade_Out_Music(float seconds) { return fade_channel(background_music_audio_source, seconds); }
Routine AudioManager::Fade_Out_Ambience(float seconds) { return fade_channel(ambience_audio_source, seconds); }

void AudioManager::Toggle_Audio_Muting() {
  engine().log().info("Toggling audio muting", game_object());
  // Reads the flag before it flips. With a master level of 0.7, the first call sets the listener
  // to 0 and the second sets it back to 0.7.
  AudioListener::set_volume(muted ? master_volume : 0.f);
  muted = !muted;
}

// There is a single voice channel, so a new line cuts off the one still playing. Its volume stays
// as Voice_Volume_Changed left it.
void AudioManager::Play_Voice_Clip(Resource<AudioClip> clip) {
  AudioSource* v = voice_audio_source.get();
  if (!v) return;
  v->stop();
  v->set_clip(std::move(clip));
  v->play();
}

void AudioManager::Play_Sound_Effect(Resource<AudioClip> clip) {
  if (!sound_effect_prefab) {
    engine().log().error("AudioManager: no sound_effect_prefab for the sound effect", game_object());
    return;
  }
  // Each effect gets its own copy of the template, so effects can overlap without cutting each
  // other off.
  GameObject* copy = engine().instantiate(*sound_effect_prefab, &game_object());
  AudioSource* s = copy ? copy->get_component<AudioSource>() : nullptr;
  if (!s) {
    // A copy that cannot play is removed at once, so that it does not stay behind in the scene.
    if (copy) engine().destroy(copy);
    engine().log().error("AudioManager: the sound_effect_prefab has no AudioSource", game_object());
    return;
  }
  s->set_clip(std::move(clip));
  s->play_on_awake = true;
  s->volume = effects_volume;
  s->play();  // the copy exists already: waking has passed, so it starts here
}

void AudioManager::Play_Talking_Beep(Resource<AudioClip> beep) {
  for (auto& channel : talking_beeps_list) {
    // The first idle channel takes the beep: with the first of three busy, the second plays it.
    // Moving the clip inside the loop is sound because the method returns right after.
    if (!channel || channel->is_playing()) continue;
    channel->set_clip(std::move(beep));
    channel->play();
    return;
  }
  engine().log().error(
      "No silent AudioSource found for the talking beep: add more AudioSources to talking_beeps_list", game_object());
}

// Writes the settings out on each call. Pass a float such as 0.5f: a plain 0.5 converts equally
// well to float and bool, and the call would not compile.
void AudioManager::SavePlayerPreference(const std::string& key, float value) {
  engine().settings().set_float(key, value);
  engine().settings().save();
}

void AudioManager::SavePlayerPreference(const std::string& key, bool value) {
  engine().settings().set_int(key, value ? 1 : 0);
  engine().settings().save();
}

void AudioManager::Change_Music_After_Fade(Resource<AudioClip> next, float seconds) {
  // Dropped first, so that two fades never lower the channel together and an earlier choice cannot
  // replace this one later.
  cancel_pending_music_change();
  AudioSource* m = background_music_audio_source.get();
  // Catching 0 s here also keeps fade_then_switch from dividing by zero.
  if (!m || !m->is_playing() || seconds <= 0) {
    Set_Music(std::move(next));
    return;
  }
  pending_music_ = start_routine(fade_then_switch(std::move(next), seconds));
}

void AudioManager::cancel_pending_music_change() {
  if (pending_music_) stop_routine(pending_music_);
  pending_music_ = {};
}

Routine AudioManager::fade_then_switch(Resource<AudioClip> next, float seconds) {
  Ref<AudioSource> m = background_music_audio_source;
  while (m && m->volume > 0) {
    m->volume = std::max(0.f, m->volume - engine().time().delta() / seconds);
    co_await next_frame();
  }
  // Cleared before the switch, so music_change_pending no longer reports a change that is being
  // made.
  pending_music_ = {};
  Set_Music(std::move(next));
}

// --- DestroyAfterPlayingSound ---------------------------------------------------------------------------------

void DestroyAfterPlayingSound::reflect(Reflect<DestroyAfterPlayingSound>& r) { r.name("DestroyAfterPlayingSound"); }

void DestroyAfterPlayingSound::start() { source = game_object().get_component<AudioSource>(); }

// Runs each frame, so a slider move is heard in effects already playing. An object without an
// AudioSource is removed at its first update.
void DestroyAfterPlayingSound::update() {
  AudioSource* s = source.get();
  if (s && (s->is_playing() || s->is_paused())) {
    if (AudioManager* m = AudioManager::audio_manager.get()) s->volume = m->effects_volume;
    return;
  }
  engine().log().info("Sound effect done playing", game_object());
  engine().destroy(&game_object());
}

// --- Music and ambience nodes ---------------------------------------------------------------------------------

void SetMusicNode::reflect(Reflect<SetMusicNode>& r) {
  r.name("SetMusicNode")
      .base<Node>()
      .field("fadeOutPreviousMusic", &SetMusicNode::fadeOutPreviousMusic)
      .field("fadeOutTime", &SetMusicNode::fadeOutTime)
      .field("new_music", &SetMusicNode::new_music)
      .routine("Wait", &SetMusicNode::Wait);
}

void SetMusicNode::Run_Node() {
  AudioManager* desk = AudioManager::audio_manager.get();
  AudioSource* music = desk ? desk->background_music_audio_source.get() : nullptr;
  if (!music) {
    engine().log().error("SetMusicNode: no story AudioManager with a music source", game_object());
    Finish_Node();
    return;
  }
  // A switch still pending from ChangeMusic would otherwise replace this node's music when its
  // fade ends.
  desk->cancel_pending_music_change();
  // The same music goes on, and the record of the node that started it stays: a load must bring it back.
  if (!new_music || new_music == music->clip()) {
    Finish_Node();
    return;
  }
  SaveManager::SetSaveFeature(this, &music->game_object());
  if (fadeOutPreviousMusic && music->is_playing() && fadeOutTime > 0) {
    // Both routines run side by side: one lowers the volume, the other counts the time and makes
    // the switch. The node stays unfinished until then, unlike ChangeMusic.
    start_routine(desk->Fade_Out_Music(fadeOutTime));
    start_routine(Wait(fadeOutTime));
    return;
  }
  desk->Set_Music(new_music);
  Finish_Node();
}

// Waits the full time even if silence comes sooner: with music at 0.6 and 1 s, the old music is
// gone after 0.6 s and the new one starts 0.4 s later. The desk is looked up again, as it may have
// gone meanwhile.
Routine SetMusicNode::Wait(float seconds) {
  co_await wait_seconds(seconds);
  if (AudioManager* desk = AudioManager::audio_manager.get()) desk->Set_Music(new_music);
  Finish_Node();
}

// The fade may still have a frame to run when the wait ends; left running, it would go on lowering
// the channel the new music now plays on.
void SetMusicNode::Finish_Node() {
  stop_all_routines();
  Node::Finish_Node();
}

void AmbienceNode::reflect(Reflect<AmbienceNode>& r) {
  r.name("AmbienceNode")
      .base<Node>()
      .field("fade_out_previous_ambience", &AmbienceNode::fade_out_previous_ambience)
      .field("fadeOutTime", &AmbienceNode::fadeOutTime)
      .field("new_ambience", &AmbienceNode::new_ambience)
      .routine("Wait", &AmbienceNode::Wait);
}

void AmbienceNode::Run_Node() {
  AudioManager* desk = AudioManager::audio_manager.get();
  AudioSource* ambience = desk ? desk->ambience_audio_source.get() : nullptr;
  if (!ambience) {
    engine().log().error("AmbienceNode: no story AudioManager with an ambience source", game_object());
    Finish_Node();
    return;
  }
  // The same clip at volume 0 counts as faded out and is started again. An empty new_ambience is
  // not turned away as in SetMusicNode; it replaces a clip that is still audible.
  if (new_ambience == ambience->clip() && ambience->volume != 0) {
    engine().log().info("Ambience is already playing", game_object());
    Finish_Node();
    return;
  }
  SaveManager::SetSaveFeature(this, &ambience->game_object());
  if (fade_out_previous_ambience && ambience->is_playing() && fadeOutTime > 0) {
    start_routine(desk->Fade_Out_Ambience(fadeOutTime));
    start_routine(Wait(fadeOutTime));
    return;
  }
  engine().log().info("Setting ambience " + new_ambience.path(), game_object());
  desk->Set_Ambience(new_ambience);
  Finish_Node();
}

Routine AmbienceNode::Wait(float seconds) {
  co_await wait_seconds(seconds);
  if (AudioManager* desk = AudioManager::audio_manager.get()) desk->Set_Ambience(new_ambience);
  Finish_Node();
}

void ChangeMusic::reflect(Reflect<ChangeMusic>& r) {
  r.name("ChangeMusic").base<Node>().field("fade_seconds", &ChangeMusic::fade_seconds);
}

// The AudioSource on the node's own object only supplies the clip here; the sound comes from the
// desk's music channel. The fade runs on the desk, so it outlives this node's finish.
void ChangeMusic::Run_Node() {
  AudioManager* desk = AudioManager::audio_manager.get();
  AudioSource* music = desk ? desk->background_music_audio_source.get() : nullptr;
  AudioSource* own = game_object().get_component<AudioSource>();
  if (!music || !own) {
    engine().log().error(music ? "ChangeMusic: no AudioSource with the music on the node's object"
                               : "ChangeMusic: no story AudioManager with a music source",
                         game_object());
    Finish_Node();
    return;
  }
  SaveManager::SetSaveFeature(this, &music->game_object());
  // Replayed by a load, the music starts at once: there is no old music to hear fading.
  desk->Change_Music_After_Fade(own->clip(), executed_from_load ? 0.f : fade_seconds);
  Finish_Node();
}

// --- One-shot sounds, voice and snapshots ---------------------------------------------------------------------

void PlaySoundEffectNode::reflect(Reflect<PlaySoundEffectNode>& r) {
  r.name("PlaySoundEffectNode")
      .base<Node>()
      .field("use_audiosource_on_this_object", &PlaySoundEffectNode::use_audiosource_on_this_object)
      .field("sound_clip", &PlaySoundEffectNode::sound_clip);
}

void PlaySoundEffectNode::Run_Node() {
  AudioManager* desk = AudioManager::audio_manager.get();
  // By this test the desk plays sound_clip only when the flag is set, a clip is given and a desk
  // exists. In the other cases the object's own AudioSource plays whatever clip it holds, and
  // sound_clip is ignored.
  if (sound_clip && use_audiosource_on_this_object && desk) {
    desk->Play_Sound_Effect(sound_clip);
  } else if (AudioSource* own = game_object().get_component<AudioSource>()) {
    own->play();
  } else {
    engine().log().error("PlaySoundEffectNode: no AudioSource on the node's object", game_object());
  }
  Finish_Node();
}

void PlaySoundEffectNode::Finish_Node() {
  stop_all_routines();
  Node::Finish_Node();
}

void PlaySoundNode::reflect(Reflect<PlaySoundNode>& r) {
  r.name("PlaySoundNode").base<Node>().field("sound_to_play", &PlaySoundNode::sound_to_play);
}

// Does not finish here: the node waits for Button_Pressed, even when there is no sound to play.
void PlaySoundNode::Run_Node() {
  if (sound_to_play) sound_to_play->play();
}

void PlaySoundNode::Finish_Node() {
  stop_all_routines();
  Node::Finish_Node();
}

void PlayVoiceNode::reflect(Reflect<PlayVoiceNode>& r) {
  r.name("PlayVoiceNode").base<Node>().field("voice_clip", &PlayVoiceNode::voice_clip);
}

// Finishes while the line is still being spoken; the voice goes on because it plays on the desk's
// channel. Without a desk the line is skipped without a log entry.
void PlayVoiceNode::Run_Node() {
  if (AudioManager* desk = AudioManager::audio_manager.get()) desk->Play_Voice_Clip(voice_clip);
  Finish_Node();
}

void PlayVoiceNode::Finish_Node() {
  stop_all_routines();
  Node::Finish_Node();
}

void ChangeAudioSnapshotNode::reflect(Reflect<ChangeAudioSnapshotNode>& r) {
  r.name("ChangeAudioSnapshotNode")
      .base<Node>()
      .field("toAudioSnapshot", &ChangeAudioSnapshotNode::toAudioSnapshot)
      .field("transitionTime", &ChangeAudioSnapshotNode::transitionTime);
}

// The node only starts the transition and finishes at once, so the story goes on while the mix is
// still changing.
void ChangeAudioSnapshotNode::Run_Node() {
  if (toAudioSnapshot)
    toAudioSnapshot.transition_to(transitionTime);
  else
    engine().log().error("ChangeAudioSnapshotNode: no snapshot to move to", game_object());
  Finish_Node();
}

}  // namespace cadence::story
