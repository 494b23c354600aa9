/*
 * Holds a body's side of the simulation: it queues forces as two running sums for the physics step
 * to use and registers the body with the 3D world while it is enabled.
 */
#include "engine/physics/rigidbody.h"

#include "engine/engine.h"
#include "engine/physics/physics.h"

namespace cadence {

void Rigidbody::reflect(Reflect<Rigidbody>& r) {
  r.name("Rigidbody")
      .field("mass", &Rigidbody::mass)
      .field("use_gravity", &Rigidbody::use_gravity)
      .field("is_kinematic", &Rigidbody::is_kinematic)
      .field("velocity", &Rigidbody::velocity);
}

void Rigidbody::add_force(Vec3 force, ForceMode mode) {
  switch (mode) {
    // Dividing here fixes the mass at the time of the call: force 10 on mass 2 adds 5, and a later
    // mass change does not alter it.
    case ForceMode::Force: pending_acceleration_ += force / mass; break;
    case ForceMode::Acceleration: pending_acceleration_ += force; break;
    case ForceMode::Impulse: pending_velocity_change_ += force / mass; break;
    case ForceMode::VelocityChange: pending_velocity_change_ += force; break;
  }
}

Vec3 Rigidbody::position() const { return transform().position(); }

void Rigidbody::awake() {
  // Written as a negated test so that NaN is replaced too, along with zero and negative values;
  // add_force divides by mass.
  if (!(mass > 0)) {
    engine().log().error("Rigidbody.mass must be above 0 (was " + std::to_string(mass) + "); using 1",
                         game_object().path());
    mass = 1;
  }
}

void Rigidbody::on_enable() { engine().physics().add(*this); }

void Rigidbody::on_disable() { engine().physics().remove(*this); }

}  // namespace cadence
