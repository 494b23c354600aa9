// The level scroller on "LevelMaker": moves the level (its children: obstacles and markers) towards the player by
// 9 world units per beat of the song, on scaled time.
#pragma once

#include "engine/engine.h"

namespace cadence::stage {

// The level scroller on "LevelMaker": moves the level and its obstacles towards the player at the song's tempo.
class Levelplayer : public Component {
 public:
  float TT = 0;      // scaled seconds scrolled
  // Scrolling on. Scene files call it "start"; in C++ that name belongs to the start-up callback.
  bool start_ = false;
  float BPS = 0;     // -9 × this frame's delta
  float BPMM = 0;    // BPS / 60
  float BPM = 120;   // the song's tempo

  static void reflect(Reflect<Levelplayer>& r) {
    r.name("Levelplayer").order(-50).field("BPM", &Levelplayer::BPM).field("start", &Levelplayer::start_);
  }
  void start() override { start_ = true; }
  void update() override {
    if (!start_) return;
    float dt = engine().time().delta();
    BPS = dt * -9.f;
    BPMM = BPS / 60.f;
    TT += dt;
    Vec3 p = transform().local_position();
    p.x += BPMM * BPM;
    transform().set_local_position(p);
  }
};

}  // namespace cadence::stage
