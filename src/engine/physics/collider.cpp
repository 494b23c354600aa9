/*
 * Ties colliders to the physics world: enabling one registers it, disabling one removes it and
 * ends its contacts, and a box works out its world bounds from its transform.
 */
#include "engine/physics/collider.h"


#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace cadence {

// Serial numbers of 3D and 2D colliders alike: unique for the process, they order the pairs of a step.
uint32_t next_collider_serial() {
  static uint32_t n = 0;
  return ++n;
}

Collider::Collider() : serial_(next_collider_serial()) {}

void Collider::reflect(Reflect<Collider>& r) { r.name("Collider").field("is_trigger", &Collider::is_trigger); }

Rigidbody* Collider::attached_rigidbody() const {
  // An inactive or disabled body is passed over and the search goes on upwards.
  for (GameObject* g = &game_object(); g; g = g->parent())
    if (auto* b = g->get_component<Rigidbody>(); b && b->is_active_and_enabled()) return b;
  return nullptr;
}

void Collider::on_enable() { engine().physics().add(*this); }

void Collider::on_disable() { engine().physics().remove(*this); }

void BoxCollider::reflect(Reflect<BoxCollider>& r) {
  r.name("BoxCollider").base<Collider>().field("size", &BoxCollider::size).field("center", &BoxCollider::center);
}

Bounds BoxCollider::bounds() const {
  const Transform& t = transform();
  Quat q = t.rotation();
  // Only an exact identity skips the turned-box sums; a quarter turn about y makes half-extents
  // (2, 1, 1) into about (1, 1, 2).
  return box_at(t.position(), q, !(q == Quat{}), t.lossy_scale());
}

GameObject& Collision::game_object() const { return collider->game_object(); }

Transform& Collision::transform() const { return collider->transform(); }

}  // namespace cadence
