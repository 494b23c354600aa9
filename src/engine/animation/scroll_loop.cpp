/*
 * Remembers the object's x at start and sets x afresh from the animator's timing on each late
 * update, so no rounding error builds up from frame to frame.
 */
#include "engine/animation/scroll_loop.h"

#include <cmath>

#include "engine/game_object.h"

namespace cadence {

void ScrollLoop::reflect(Reflect<ScrollLoop>& r) { r.name("ScrollLoop").field("distance", &ScrollLoop::distance); }

void ScrollLoop::start() {
  if (Animator* a = game_object().get_component_in_parent<Animator>()) animator_ = Ref<Animator>(*a);
  start_x_ = game_object().transform().local_position().x;
}

void ScrollLoop::late_update() {
  const Animator* a = animator_.get();
  int32_t hash;
  float t;
  bool loop;
  if (!a || !a->current_state_timing(0, hash, t, loop)) return;
  Vec3 p = game_object().transform().local_position();
  // Subtracting the floor drops whole passes: at t = 2.25 with distance 10 the object sits 2.5
  // left of its start.
  p.x = start_x_ - (t - std::floor(t)) * distance;
  game_object().transform().set_local_position(p);
}

}  // namespace cadence
