// The sound desk of the engine: every enabled audio source, the global listener (volume and pause), and the clock
// that moves the playheads by the real time of each frame. Owned by the engine (engine().audio()).
#pragma once

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/sound_board.h"
#include "engine/object.h"
#include "engine/resources.h"

namespace cadence {

class Engine;
class AudioSource;

// One sound that is playing or paused, as the sound output needs it.
struct PlayingSound {
  Handle source;
  Resource<AudioClip> clip;
  double time;   // seconds into the clip
  float pitch;
  float volume;  // effective: source, mute, listener and mixer group
  bool loop;
  bool paused;           // held where it is; heard again from there on un_pause
  uint32_t serial;       // the source's play serial (a new one is a restart or a seek)
  bool synced;           // laid on the picture's timeline (see AudioSource::synced)
};

class AudioSystem {
 public:
  explicit AudioSystem(Engine& engine);

  // The listener's volume multiplies every sound (0 silent, 1 as mixed).
  float listener_volume() const { return listener_volume_; }
  void set_listener_volume(float v) { listener_volume_ = v; }
  // While the listener is paused no playhead moves; sources keep their playing state.
  bool listener_paused() const { return listener_paused_; }
  void set_listener_paused(bool p) { listener_paused_ = p; }

  // Whether a sound output listens: then a source's clip decodes its samples when the source takes it (enabled or
  // given a clip, at scene load for the stage's song); headless runs never decode. Turning it on prepares the clips
  // of the sources there are.
  bool wants_samples() const { return wants_samples_; }
  void set_wants_samples(bool wants);
  // Decodes a clip's samples now if a sound output wants them; a file that no longer decodes is logged once.
  void prepare(const Resource<AudioClip>& clip);

  // Moves every playing source's playhead by `real_seconds` × its pitch (the frame loop calls this).
  void advance(float real_seconds);
  // What is playing or paused now and where, in the order the sources were enabled. A paused source stays listed
  // so the output keeps its voice and resumes it without a restart.
  std::vector<PlayingSound> playing() const;
  size_t source_count() const { return sources_.size(); }

  // The scenes' music and the cues played by name (content/sound.json).
  SoundBoard& board() { return board_; }

 private:
  friend class AudioSource;
  void add(AudioSource& s);
  void remove(AudioSource& s);

  std::vector<AudioSource*> sources_;
  float listener_volume_ = 1;
  bool listener_paused_ = false;
  bool wants_samples_ = false;
  Engine& engine_;
  SoundBoard board_;
};

// The engine's global listener, under the name the game's code uses for it.
struct AudioListener {
  static float volume();
  static void set_volume(float v);
  static bool pause();
  static void set_pause(bool p);
};

}  // namespace cadence
