// The blackboard of one stage run: counters, flags and one-frame pulses that the stage's components write and read
// instead of calling each other. One lives on an object of every stage scene and dies with it.
#pragma once

#include "engine/engine.h"
#include "engine/singleton.h"

namespace cadence::stage {

// The stage state itself: read it through `instance`, checked, since no stage scene may be loaded.
class Judgement : public Component {
 public:
  // The current stage state; null when no stage scene is loaded.
  static inline Singleton<Judgement> instance;

  int bgstage = 0;
  bool bgstop = false;      // the run is halted: paused, dead or finished
  bool autoattack = false;  // one automatic attack is owed (an auto-hit charge was spent on an enemy)
  bool autododge = false;   // the same for a trap
  bool thiscool = false;    // pulses: the verdict of the attack or dodge judged in this frame
  bool thisgood = false;
  bool thisdcool = false;
  bool thisdgood = false;
  bool thisbad = false;
  bool thisdbad = false;
  float bonusjudge = 0;  // widening of the hit windows, in world units
  float atimebonus = 0;
  int goodcount = 0;
  int coolcount = 0;
  int badcount = 0;
  int misscount = -1;  // starts below zero: the first miss brings it to 0
  int totalscore = 0;  // the song's maximum score
  int nowscore = 0;
  int nowcombo = 0;
  bool musicstart = false;
  bool musicend = false;   // the end marker has passed; handed on to resultpop by the character stats
  bool resultpop = false;  // request to open the clear screen
  float speedmult = 0;     // the run's time scale
  bool getpause = false;   // the music has started once, so a resume restarts it
  bool anistop = false;    // the stage pause is up
  int Songlength = 0;
  bool Camera = false;
  bool CameraShot = false;  // pulse: the finale photo is taken
  bool CameraPerpect = false;
  bool CameraLittleUp = false;
  bool CameraUp = false;
  bool CameraTooUp = false;
  bool CameraLittleDown = false;
  bool CameraDown = false;
  bool CameraTooDown = false;
  bool CameraFail = false;
  float Hight = 0;  // the player's height plus 2.5 at the finale's height marker
  float resolution = 1;
  int GetTalkNumber = 0;
  int TotalTalkNumber = 0;
  bool TalkClose = false;
  bool TalkDisable = false;
  int emotion = 0;
  int mouse = 0;
  bool ouch = false;  // 0.1 s of real time after each hurt
  int GetNPCNumber = 0;
  int TotalNPCNumber = 0;
  bool NPCClose = false;
  bool NPCDisable = false;
  bool Attack = false;  // pulses from the on-screen action buttons
  bool Jump = false;
  bool Dodge = false;

  static void reflect(Reflect<Judgement>& r);
  void awake() override;
};

// A flag of the stage state.
using StageFlag = bool Judgement::*;

// Sets `flag` on the current stage state and clears it at the end of this frame; run it as a routine of the writer.
Routine pulse(StageFlag flag);
// Sets `flag` and clears it after `seconds` of real time.
Routine hold_real_seconds(StageFlag flag, double seconds);

}  // namespace cadence::stage
