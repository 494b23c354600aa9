// The story's sound desk: looping music and ambience, a voice channel, a pool of channels for the talking
// beeps, one-shot effects made from a template, four stored volumes, and the nodes that drive them.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/engine.h"
#include "engine/ui/ui.h"
#include "story/conversation.h"

namespace cadence::story {

class AudioManager : public Component {
 public:
  static void reflect(Reflect<AudioManager>& r);

  static Ref<AudioManager> audio_manager;
  Ref<AudioSource> background_music_audio_source;
  Ref<AudioSource> voice_audio_source;
  Ref<AudioSource> ambience_audio_source;
  bool muted = false;
  Resource<Template> sound_effect_prefab;
  float master_volume = 1;
  float music_volume = 1;
  float voice_volume = 1;
  float effects_volume = 1;
  Ref<Slider> Master_Volume_Slider;
  Ref<Slider> Music_Volume_Slider;
  Ref<Slider> Voice_Volume_Slider;
  Ref<Slider> Effects_Volume_Slider;
  std::vector<Ref<AudioSource>> talking_beeps_list;

  void awake() override;
  void start() override;
  // Leaving the story (its scene goes) gives the game back the listener volume it had before the story, unless a
  // newer story's desk has taken over (a load): a muted story must not leave the whole game silent.
  void on_destroy() override;

  void Master_Volume_Changed(float new_volume);
  void Voice_Volume_Changed(float new_volume);
  void Music_Volume_Changed(float new_volume);
  void Effects_Volume_Changed(float new_volume);
  void Set_Music(Resource<AudioClip> new_music);
  void Set_Ambience(Resource<AudioClip> new_music);
  // A fade of 0 s or less silences the channel at once.
  Routine Fade_Out_Music(float seconds_it_takes_to_fade_out);
  Routine Fade_Out_Ambience(float seconds_it_takes_to_fade_out);
  void Toggle_Audio_Muting();
  void Play_Voice_Clip(Resource<AudioClip> voice_clip);
  void Play_Sound_Effect(Resource<AudioClip> voice_clip);
  void Play_Talking_Beep(Resource<AudioClip> beep);
  void SavePlayerPreference(const std::string& key, float value);
  void SavePlayerPreference(const std::string& key, bool value);

  // Fades the playing music out over `seconds` on this desk, then switches to `next`; with nothing playing it
  // switches at once. A later music change cancels the pending switch.
  void Change_Music_After_Fade(Resource<AudioClip> next, float seconds);
  void cancel_pending_music_change();
  bool music_change_pending() const { return pending_music_ != RoutineId{}; }

  // The listener volume the game had before the story's desk took over.
  float listener_volume_before_story() const { return listener_before_; }

 private:
  Routine fade_then_switch(Resource<AudioClip> next, float seconds);
  float listener_before_ = 1;
  RoutineId pending_music_{};
};

// Keeps a one-shot effect's volume in step with the effects level and removes it once it is silent. A paused
// copy is still alive.
class DestroyAfterPlayingSound : public Component {
 public:
  static void reflect(Reflect<DestroyAfterPlayingSound>& r);
  Ref<AudioSource> source;
  void start() override;
  void update() override;
};

class SetMusicNode : public Node {
 public:
  static void reflect(Reflect<SetMusicNode>& r);
  bool fadeOutPreviousMusic = false;
  float fadeOutTime = 1;
  Resource<AudioClip> new_music;
  void Run_Node() override;
  void Finish_Node() override;
  Routine Wait(float seconds);
};

class AmbienceNode : public Node {
 public:
  static void reflect(Reflect<AmbienceNode>& r);
  bool fade_out_previous_ambience = false;
  float fadeOutTime = 1;
  Resource<AudioClip> new_ambience;
  void Run_Node() override;
  Routine Wait(float seconds);
};

// Changes the music to the clip of the channel on its own object: it finishes at once, and the desk fades the
// old music out before switching, so the new music is heard at its level.
class ChangeMusic : public Node {
 public:
  static void reflect(Reflect<ChangeMusic>& r);
  // Seconds the old music takes to fade out.
  float fade_seconds = 5;
  void Run_Node() override;
};

class PlaySoundEffectNode : public Node {
 public:
  static void reflect(Reflect<PlaySoundEffectNode>& r);
  bool use_audiosource_on_this_object = false;
  Resource<AudioClip> sound_clip;
  void Run_Node() override;
  void Finish_Node() override;
};

class PlaySoundNode : public Node {
 public:
  static void reflect(Reflect<PlaySoundNode>& r);
  Ref<AudioSource> sound_to_play;
  void Run_Node() override;
  void Button_Pressed() override { Finish_Node(); }
  void Finish_Node() override;
};

class PlayVoiceNode : public Node {
 public:
  static void reflect(Reflect<PlayVoiceNode>& r);
  Resource<AudioClip> voice_clip;
  void Run_Node() override;
  void Finish_Node() override;
};

class ChangeAudioSnapshotNode : public Node {
 public:
  static void reflect(Reflect<ChangeAudioSnapshotNode>& r);
  AudioMixerSnapshot toAudioSnapshot;
  float transitionTime = 0;
  void Run_Node() override;
};

}  // namespace cadence::story
