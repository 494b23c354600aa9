// Colliders: the box a game object occupies in the 3D physics world, solid or a trigger volume, and the record of a
// solid contact handed to the contact callbacks.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/reflect.h"

namespace cadence {

class Rigidbody;

// The next collider serial number (3D and 2D share the count).
uint32_t next_collider_serial();

// A world-space box, lowest and highest corner.
struct Bounds {
  Vec3 min, max;
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
};

// The base of the 3D colliders. Registered with the physics world while enabled on an active object; its world box
// follows its object (and so every parent) at each step. Contacts go to the components of its own object.
//
// Which pairs are tested (as in the engines this game was designed on):
//  - at least one of the two colliders belongs to a body (a Rigidbody on its object or an ancestor), and not both
//    to the same one: colliders without a body are scenery, they never touch each other; the level, which moves,
//    carries a kinematic body on its root so that its obstacles meet the volumes that stand still;
//  - the layers of the two objects meet in the layer matrix;
//  - a pair with a trigger reports trigger contacts; a pair of solid boxes needs a dynamic body on one side and
//    reports collisions, and the dynamic side is pushed out.
// Boxes are axis-aligned in the world: a rotated object's box becomes the box around it.
// A collider that is disabled, or whose object goes inactive, while it overlaps something leaves at that moment:
// both sides are told of the exit after the next step, so lists kept by the other side (the hit window's) stay
// right. A destroyed collider is not named any more: its overlaps end without a word to either side.
class Collider : public Component {
 public:
  static void reflect(Reflect<Collider>& r);

  // A trigger reports overlaps and stops nothing.
  bool is_trigger = false;

  // The body this collider moves with: on its object or the nearest ancestor, or null.
  Rigidbody* attached_rigidbody() const;
  // The world box now.
  virtual Bounds bounds() const = 0;
  // Serial number, unique for the process; orders the pairs of a step.
  uint32_t serial() const { return serial_; }

  void on_enable() override;
  void on_disable() override;

 protected:
  Collider();

 private:
  friend class Physics;
  // The world box from a world placement, without going through the transform again.
  virtual Bounds box_at(const Vec3& position, const Quat& rotation, bool rotated, const Vec3& scale) const = 0;

  uint32_t serial_;
  int32_t slot_ = -1;  // index in the world's list while registered
 protected:
  bool is_box_ = false;  // lets the step compute boxes without a virtual call
};

// A box: `size` in the object's own units, centred on `center` in its own space.
class BoxCollider : public Collider {
 public:
  static void reflect(Reflect<BoxCollider>& r);

  Vec3 size = Vec3::one();
  Vec3 center{};

  BoxCollider() { is_box_ = true; }
  Bounds bounds() const override;

 private:
  friend class Physics;
  Bounds box_at(const Vec3& position, const Quat& rotation, bool rotated, const Vec3& scale) const override {
    return box_of(position, rotation, rotated, scale);
  }
  // The world box for a world placement of the object.
  [[gnu::always_inline]] Bounds box_of(const Vec3& position, const Quat& rotation, bool rotated, const Vec3& scale) const {
    Vec3 c = scaled(scale, center);
    Vec3 h = scaled(scale, size) * 0.5f;
    h = {std::fabs(h.x), std::fabs(h.y), std::fabs(h.z)};
    if (rotated) {
      c = rotation * c;
      // The box around the turned box: each world half-extent sums the turned axes' reach along it.
      const Vec3 ax = rotation * Vec3{h.x, 0, 0}, ay = rotation * Vec3{0, h.y, 0}, az = rotation * Vec3{0, 0, h.z};
      h = {std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
           std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
    }
    const Vec3 mid = position + c;
    return {mid - h, mid + h};
  }
};

// A solid contact as one side sees it: the other collider and body, and how they met.
struct Collision {
  Ref<Collider> collider;    // the other collider
  Ref<Rigidbody> rigidbody;  // the other collider's body, or null
  Vec3 normal;               // unit axis from the other box towards this one
  Vec3 relative_velocity;    // this side's velocity minus the other's when the contact began

  // The other collider's object (throws MissingReference if it is gone).
  GameObject& game_object() const;
  Transform& transform() const;
};

}  // namespace cadence
