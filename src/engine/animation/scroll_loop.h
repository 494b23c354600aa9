// Slides its object along x by a distance over each pass of the nearest animator's state and back to the start at
// the next pass: a background layer that loops, and that stands still whenever that animator does (frozen,
// disabled, or the game paused).
#pragma once

#include "engine/animation/animator.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/reflect.h"

namespace cadence {

class ScrollLoop : public Component {
 public:
  static void reflect(Reflect<ScrollLoop>& r);

  // World units moved towards smaller x in one pass: the width of the picture that repeats.
  float distance = 10;

  void start() override;
  void late_update() override;

 private:
  Ref<Animator> animator_;  // its own, else the nearest parent's
  float start_x_ = 0;
};

}  // namespace cadence
