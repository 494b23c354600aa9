// The spine of a stage scene on "GameSystem": the song clock and HUD, the time scale, pause and resume, the
// game-over screen on death and the clear screen at the end of the song. Also the stage pause buttons and the
// run-animation speed for slow songs.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/ui/text.h"
#include "stage/level_player.h"

namespace cadence::stage {

class MusicStarter;
class Songinfo;

// The main loop on "GameSystem": clock, HUD, time scale, pause, game over and clear screen.
class MainSys : public Component {
 public:
  Ref<Levelplayer> levelPlayer;
  Ref<MusicStarter> musicstarter;
  Ref<Text> timeTimer;
  int _Min = 0;
  int _Sec = 0;
  Ref<Text> Score;
  Ref<Text> Combo;
  int ResultDelay = 3;
  int songtime = 0;
  Ref<GameObject> beam;
  int oldcombo = 0;
  Ref<Text> thisScore;
  float realtime = 0;
  int simpletime = 0;
  bool timepause = false;
  Ref<GameObject> Ninjafan;
  Ref<GameObject> Black;
  Ref<GameObject> Gameover;
  Ref<GameObject> Gameclear;
  Ref<GameObject> Pause;
  Ref<GameObject> PauseButton;
  int StartPosition = -8;
  bool Death = false;

  static void reflect(Reflect<MainSys>& r);
  void awake() override;
  void start() override;
  void update() override;

  void howdare();
  void OnPause();
  void DisablePause();
  Routine OpenResult();
  Routine Cameraend();

  // Whether the stage pause is up.
  bool paused() const { return paused_; }
  // Whether the run is over for good: the end marker has passed, the clear screen is coming or up, or the player
  // is dead. The pause no longer opens then.
  bool run_over() const;

 private:
  bool paused_ = false;
  bool over_ = false;  // the end marker passed or the clear screen was requested
  void halt();
  void show(const Ref<GameObject>& object, bool on);
  AudioSource* music() const;
};

// The stage pause: its two operations are bound to the pause and resume buttons.
class Pause : public Component {
 public:
  Ref<MainSys> mainsys;

  static void reflect(Reflect<stage::Pause>& r);
  void start() override;
  void SetPause();
  void OutPause();
};

// Speeds the player's run animation up on songs that start slower than normal.
class PlayerSpeed : public Component {
 public:
  Ref<Songinfo> sound;
  Ref<Animator> animspeed;

  static void reflect(Reflect<PlayerSpeed>& r);
  void start() override;
};

}  // namespace cadence::stage
