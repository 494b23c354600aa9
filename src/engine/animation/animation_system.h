// The animation pass: advances every enabled animator once per frame, after update and the routines, on scaled time
// (or real time for animators that ask for it).
#pragma once

#include <vector>

#include "engine/object.h"

namespace cadence {

class Engine;
class Animator;

class AnimationSystem {
 public:
  explicit AnimationSystem(Engine& engine);

  // One pass: `scaled` seconds for animators on normal time, `real` for those on unscaled time. Animators enabled
  // during the pass join the next one.
  void advance(float scaled, float real);
  size_t animator_count() const { return animators_.size(); }

 private:
  friend class Animator;
  void add(Animator& a);
  void remove(Animator& a);

  std::vector<Animator*> animators_;
  std::vector<Handle> pass_;
};

}  // namespace cadence
