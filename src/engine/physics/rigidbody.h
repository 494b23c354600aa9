// A physics body: makes its object (and the colliders on it and below it) move under gravity, forces and contacts.
// Only position moves; bodies never rotate.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/reflect.h"

namespace cadence {

// How add_force reads its vector.
enum class ForceMode {
  Force,           // newtons-like: acts over one physics step, scaled by 1/mass (Δv = F / m × step)
  Acceleration,    // acts over one physics step, ignoring mass (Δv = F × step)
  Impulse,         // at once, scaled by 1/mass (Δv = F / m)
  VelocityChange,  // at once, ignoring mass (Δv = F)
};

class Rigidbody : public Component {
 public:
  static void reflect(Reflect<Rigidbody>& r);

  // Mass in the same units forces use; must be above 0.
  float mass = 1;
  bool use_gravity = true;
  // A kinematic body is moved by its transform (code, tweens, a moving parent); forces, gravity and contacts leave
  // it alone, but it still makes its colliders meet the scenery.
  bool is_kinematic = false;
  // World units per second. Set freely; the next step integrates it.
  Vec3 velocity{};

  // Queues a force for the next physics step; see ForceMode. Forces add up until that step, which then forgets them.
  void add_force(Vec3 force, ForceMode mode = ForceMode::Force);
  // World position of the body's object.
  Vec3 position() const;

  void awake() override;
  void on_enable() override;
  void on_disable() override;

 private:
  friend class Physics;
  Vec3 pending_acceleration_{};     // applied over the next step
  Vec3 pending_velocity_change_{};  // applied at the start of the next step
  int32_t slot_ = -1;
};

}  // namespace cadence
