// A sound channel on an object: plays one clip at a time on the engine's real-time clock, so a headless run knows
// exactly what plays and where. The desktop front-end reads the same state (AudioSystem::playing) to make sound.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/component.h"
#include "engine/reflect.h"
#include "engine/resources.h"

namespace cadence {

class AudioSource : public Component {
 public:
  static void reflect(Reflect<AudioSource>& r);

  float volume = 1;  // 0..1
  // Playback rate: the playhead moves by pitch × real seconds (so pitch also changes the length heard).
  float pitch = 1;
  bool loop = false;
  // Play the clip from the start whenever the source becomes enabled on an active object.
  bool play_on_awake = true;
  // Plays on silently: the playhead moves, nothing is heard.
  bool mute = false;
  // The mixer group the sound goes through, or none.
  AudioMixerGroup output;
  // A sound laid on the picture's timeline (a stage's song): the sound output starts it early by its own latency
  // and the player's audio offset, so it is heard when the picture shows it. Cues that answer a key press are not.
  bool synced = false;

  const Resource<AudioClip>& clip() const { return clip_; }
  // Changing the clip stops what was playing.
  void set_clip(Resource<AudioClip> clip);

  // Starts the clip from the start, or from a time set just before (see set_time). A source that was playing or
  // paused starts over. Without a clip nothing plays.
  void play();
  // Plays from `seconds` into the clip.
  void play_from(float seconds);
  // Holds the playhead where it is; un_pause goes on from there.
  void pause();
  void un_pause();
  // Stops and returns the playhead to 0.
  void stop();

  // Playing, or playing but held by the listener's pause; false when paused or stopped.
  bool is_playing() const { return state_ == State::Playing; }
  bool is_paused() const { return state_ == State::Paused; }
  // Seconds into the clip.
  float time() const { return static_cast<float>(time_); }
  // Moves the playhead (clamped to the clip). A play() that follows before the sound has moved on starts there:
  // "set the time, then play" starts a preview at its start time whether or not the source was already playing.
  void set_time(float seconds);
  // The playhead in samples, for clips with a sample rate.
  int64_t time_samples() const;
  // The level the output should play at now: volume, mute, the listener's volume and the mixer group.
  float effective_volume() const;
  // Changes whenever the playhead jumps (play, play_from, a seek, stop, a new clip, the end of the clip), never
  // while it runs on: the sound output starts its voice over when it sees a new serial and otherwise keeps its own
  // place, so a restart is heard as one even within a single frame.
  uint32_t play_serial() const { return play_serial_; }

  void on_enable() override;
  void on_disable() override;

 private:
  friend class AudioSystem;
  enum class State { Stopped, Playing, Paused };
  void advance(double real_seconds);

  Resource<AudioClip> clip_;
  State state_ = State::Stopped;
  double time_ = 0;
  bool time_set_ = false;  // set_time since the playhead last moved, for the next play()
  uint32_t play_serial_ = 0;
  int32_t slot_ = -1;
};

}  // namespace cadence
