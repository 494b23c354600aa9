// The song of a stage: its fixed numbers and cue sounds on "SongPlayer" (`Songinfo`), and the music trigger on
// "MusicStarter" that starts, speeds up and ends the song as level markers pass through it.
#pragma once

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"

namespace cadence::stage {

// The song's fixed data on "SongPlayer" (maximum score, length, speed, texts) and the cue sounds of the actions.
class Songinfo : public Component {
 public:
  int TotalScore = 0;
  int BG = 1;
  int SongTime = 0;
  Ref<AudioSource> audiofx;
  Resource<AudioClip> jumpSound, attackSound, dodgeSound;
  Resource<AudioClip> _jumpSound, _attackSound, _dodgeSound;
  float Atimebonus = 0;
  std::string Songname;
  std::string Author;
  std::string imagelocation;
  std::string Memo;
  float StartSpeedmult = 1;

  static void reflect(Reflect<Songinfo>& r);
  void awake() override;
  void start() override;

  // Plays the cue for "Jump", "Attack", "Dodge" or their "New" forms; any other text replays the clip already set.
  void PlaySound(const std::string& action);
  void AttackSound() {}
  Routine AttackPlay() { return cue("Attack"); }
  Routine DodgePlay() { return cue("Dodge"); }
  Routine JumpPlay() { return cue("Jump"); }
  Routine NewAttackPlay() { return cue("NewAttack"); }
  Routine NewDodgePlay() { return cue("NewDodge"); }
  Routine NewJumpPlay() { return cue("NewJump"); }

 private:
  Routine cue(std::string action);
};

// The music trigger on "MusicStarter": level markers passing it start, speed up and end the song; the end also
// stores and sends the run's score.
class MusicStarter : public Component {
 public:
  static Ref<MusicStarter> instance;  // nothing sets it

  Ref<AudioSource> audioData;
  Ref<GameObject> Mus;
  float AudioAccel = 0.1f;
  int TotalAccel = 0;

  static void reflect(Reflect<MusicStarter>& r);
  void start() override;
  void on_trigger_enter(Collider& other) override;
  // Sends the stored score of stage `current` to its leaderboard.
  void UpdateScore(int current);

 private:
  // How far into the song the music marker is by now: song seconds since it crossed this trigger's edge.
  float song_seconds_since_crossing(const Collider& marker, const AudioSource& song) const;
};

// A pickup that swaps the standard cue set for its own three clips.
class SoundChanger : public Component {
 public:
  Ref<Songinfo> songinfo;
  Resource<AudioClip> NewjumpSound, NewattackSound, NewdodgeSound;

  static void reflect(Reflect<SoundChanger>& r);
  // An operation named "start" in scene data; not the start-up callback, and nothing in a stage calls it.
  void start_operation();
  void on_trigger_enter(Collider& other) override;
};

// A timing aid that ticks when an obstacle's box passes its trigger.
class debugsound : public Component {
 public:
  Ref<AudioSource> audiofx;
  Resource<AudioClip> attackSound;

  static void reflect(Reflect<debugsound>& r);
  void awake() override;
  void on_trigger_enter(Collider& other) override;
};

}  // namespace cadence::stage
